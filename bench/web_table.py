#!/usr/bin/env python3
"""The web page's rows of the window benchmark, in headless Chromium.

web_table.py WEB_BUILD_DIR

Step rate and the CPU of all of the browser's processes at 1, 2, 10 and 100 ms,
with the page served with the headers that isolate it across origins
(Atomics.waitAsync); at 1 ms, the page from a server that sends no headers,
isolated by the site's service worker after its first reload, and the same
page after a forced reload, which bypasses the worker (scheduler.postTask);
start-up from navigation to the first frame that shows the window; and the
size of the program's .js and .wasm. Steps are
counted where the page's clock calls into the program; the interval is set as
an operator sets it, by keys on the speed slider, and the box ticked by a click.

Beside them, at 1 ms, the yardstick (web_baseline/): the same clock that only
counts, on the page's thread and in a worker, drawing nothing and drawing one
line of text as often as the simulator's page draws. It tells what this
browser on this machine gives any page at that interval, whatever the page
does.
"""
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "web"))
import browser  # noqa: E402
import site_server  # noqa: E402

INTERVALS = (1, 2, 10, 100)
SECONDS = 5
RUNS = 3
STARTUP_RUNS = 15

SHOWN = "!!document.querySelector('section.form:not([hidden])')"
# The time, from the start of navigation, of the first frame in which the
# window shows.
FIRST_FRAME = """
new MutationObserver(function(changes, observer) {
    var form = document.querySelector('section.form:not([hidden])');
    if (!form) return;
    observer.disconnect();
    requestAnimationFrame(function(time) { window.firstFrame = time; });
}).observe(document, {subtree: true, childList: true, attributes: true});
"""


def centre_of(page, name):
    return page.evaluate(f"(() => {{ const r = document.querySelector('[data-name={name}]')"
                         ".getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; })()")


def counted(page, count):
    """The page's count (an expression) per second and the browser's CPU share over SECONDS."""
    page.pump(3.0)  # past the page's first seconds, in which the browser compiles and settles
    first, cpu, started = page.evaluate(count), page.cpu_seconds(), time.monotonic()
    page.pump(SECONDS)
    counts, cpu, elapsed = page.evaluate(count) - first, page.cpu_seconds() - cpu, time.monotonic() - started
    return counts / elapsed, 100 * cpu / elapsed


def rate(url, interval, forced_reload=False):
    """Steps per second, the browser's CPU share and the page's timer at the
    interval, on a first visit (or on a forced reload of the next visit)."""
    with browser.Browser() as page:
        page.navigate(url)
        page.wait_through_reloads(SHOWN)
        if forced_reload:
            page.new_tab()
            page.navigate(url)
            page.wait_for(SHOWN)
            page.forced_reload()
            page.wait_for(SHOWN)
        page.click(*centre_of(page, "TrackBar1"))
        page.key("Home")
        page.key("Right", times=interval - 1)
        page.click(*centre_of(page, "CheckBox1"))
        return (*counted(page, "Page.ticks"), page.evaluate("document.documentElement.dataset.timer"))


def baseline_rate(url):
    """Ticks per second and the browser's CPU share of the yardstick page at url."""
    with browser.Browser() as page:
        page.navigate(url)
        page.wait_for("ticks > 0")
        return counted(page, "ticks")


def print_row(label, interval, runs):
    steps = statistics.median(run[0] for run in runs)
    cpu = statistics.median(run[1] for run in runs)
    print(f"{label:<39} {interval:>5} ms {steps:>9.1f} {steps * interval / 10:>7.1f}% {cpu:>5.1f}%")


def start_up(url):
    with browser.Browser() as page:
        page.call("Page.addScriptToEvaluateOnNewDocument", source=FIRST_FRAME)
        times = []
        for _ in range(STARTUP_RUNS):
            page.navigate(url + "?" + str(time.monotonic()))
            page.wait_for("window.firstFrame !== undefined")
            times.append(page.evaluate("window.firstFrame"))
        return statistics.median(times)


def main():
    build = sys.argv[1]
    site = os.path.join(build, "site")
    isolated = site_server.start(site)
    plain = site_server.start(site, isolated=False)
    isolated_url = f"http://127.0.0.1:{isolated.server_address[1]}/"
    plain_url = f"http://127.0.0.1:{plain.server_address[1]}/"

    print("Step rate in headless Chromium: the real page, speed slider by keys, box ticked by a click;")
    print(f"CPU of all of the browser's processes; medians of {RUNS} runs of {SECONDS} s")
    print(f"{'page, how served, timer':<39} {'interval':>8} {'steps/s':>9} {'of asked':>8} {'CPU':>6}")
    rows = [("headers", isolated_url, interval, False) for interval in INTERVALS]
    rows += [("no headers", plain_url, 1, False), ("forced reload", plain_url, 1, True)]
    for served, url, interval, forced_reload in rows:
        runs = [rate(url, interval, forced_reload) for _ in range(RUNS)]
        print_row(f"simulator, {served}, {runs[0][2]}", interval, runs)
    baseline = site_server.start(os.path.join(HERE, "web_baseline"))
    baseline_url = f"http://127.0.0.1:{baseline.server_address[1]}/"
    for thread in ("page", "worker"):
        for draw, drawn in (("0", "nothing"), ("1", "one line")):
            runs = [baseline_rate(f"{baseline_url}?thread={thread}&draw={draw}") for _ in range(RUNS)]
            print_row(f"yardstick, {thread}, {drawn}", 1, runs)

    print()
    print("Start-up in headless Chromium, from navigation to the first frame showing the window, from the local")
    print(f"server: {start_up(isolated_url):.1f} ms (median of {STARTUP_RUNS})")
    size = sum(os.path.getsize(os.path.join(site, name)) for name in ("varnolt.js", "varnolt.wasm"))
    print(f"Program size: varnolt.js + varnolt.wasm = {size / 1000:.1f} KB ({size} bytes)")


if __name__ == "__main__":
    main()
