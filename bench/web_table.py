#!/usr/bin/env python3
"""The web page's rows of the window benchmark, in headless Chromium.

web_table.py WEB_BUILD_DIR [--against NAME SITE_DIR] [--threads] [--runs N]

Step rate and the CPU of all of the browser's processes at 1, 2, 10 and 100 ms,
with the page served with the headers that isolate it across origins
(Atomics.wait); at 1 ms, with a second script polling the page every
20 ms from an isolated world, as an extension's content script or a test
harness does, and in a tab that another tab in front has hidden; at 1 ms, the
page from a server that sends no headers, isolated by the site's service
worker after its first reload, and the same page after a forced reload, which
bypasses the worker (the echo clock); from a press (Space on the step
button) to the frame that draws its step; start-up from navigation to the
first frame that shows the window; and the size of what the page loads but
the font. Steps are counted where the clock calls into the program; the
interval is set as an operator sets it, by keys on the speed slider, and the
box ticked by a click.

Beside them, at 1 ms, the yardstick (web_baseline/): the same clock that only
counts, on the page's thread and in a worker, drawing nothing and drawing one
line of text as often as the simulator's page draws, and the worker's with the
mouse pointer left on its text, as the simulator's rows leave it on the
window, alone and with the poller. It tells what this browser on this machine
gives any page at that interval, whatever the page does. The worker's that
draw run in turns with the simulator's 1 ms rows, alone and with the poller,
and print beneath them.

With --against, the same rows of another build's site (an earlier design,
say) run in turns with this one's, named NAME. With --threads, each row's CPU
also by the names of the browser's threads (the page's main thread and the
browser's are both "chromium"), medians of the runs each. With --runs N, each
median is of N runs, not 3: for rows that differ by less than the point or
two that one run's CPU moves from the next.
"""
import json
import os
import random
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "web"))
import browser  # noqa: E402
import site_server  # noqa: E402

INTERVALS = (1, 2, 10, 100)
# What the page loads but the window's font.
LOADED = ("index.html", "page.css", "page.js", "varnolt.js", "varnolt.wasm", "service-worker.js",
          "manifest.webmanifest", "icon-192.png")
SECONDS = 5
RUNS = int(sys.argv[sys.argv.index("--runs") + 1]) if "--runs" in sys.argv else 3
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


# A second script on the page, in an isolated world of its own, that reads the
# step counter's readout every 20 ms.
POLLER = """setInterval(function() {
    var readout = document.querySelector('[data-name=Label1], #readout');
    window.polled = readout ? readout.textContent : '';
}, 20);"""

# The steps so far: the worker's own count where the program runs in one, else
# the page's.
STEPS = "Program.ticks"


def steps_of(page):
    if page.evaluate("!!Page.worker"):
        return page.worker_evaluate(STEPS)
    return page.evaluate("Page.ticks")


def counted(page, count):
    """The page's count (a function of the page) per second, the browser's CPU
    share over SECONDS, and that share by the names of its threads."""
    page.pump(3.0)  # past the page's first seconds, in which the browser compiles and settles
    first, cpu, threads, started = count(page), page.cpu_seconds(), page.cpu_seconds_by_thread(), time.monotonic()
    page.pump(SECONDS)
    counts, cpu, elapsed = count(page) - first, page.cpu_seconds() - cpu, time.monotonic() - started
    threads = {name: 100 * (seconds - threads.get(name, 0)) / elapsed
               for name, seconds in page.cpu_seconds_by_thread().items()}
    return counts / elapsed, 100 * cpu / elapsed, threads


def add_poller(page):
    page.call("Page.addScriptToEvaluateOnNewDocument", source=POLLER, worldName="poller")


def rate(url, interval, forced_reload=False, poller=False, hidden=False):
    """Steps per second, the browser's CPU share and the page's timer at the
    interval, on a first visit (or on a forced reload of the next visit)."""
    with browser.Browser() as page:
        if poller:
            add_poller(page)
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
        page.pump(0.2)  # for the page to hear which clock the program got
        timer = page.evaluate("document.documentElement.dataset.timer")
        if hidden:
            page.call("Target.createTarget", url="about:blank", background=False)
            if page.evaluate("document.visibilityState") != "hidden":
                raise browser.PageError("the tab behind another is not hidden")
        return (*counted(page, steps_of), timer)


def yardstick_rate(baseline_url, thread, draw, drawn, poller, pointer):
    """baseline_rate of one of the yardstick's pages: on the page's thread or in
    a worker, drawing (draw "1") or not, as the name drawn says."""
    return baseline_rate(f"{baseline_url}?thread={thread}&draw={draw}", poller, pointer)


def baseline_rate(url, poller=False, pointer=False):
    """Ticks per second and the browser's CPU share of the yardstick page at
    url; with pointer, the mouse clicked on its line of text and left there, as
    the simulator's rows leave it on the window's check box. Chromium tests
    what lies under the pointer after every layout that a frame brings."""
    with browser.Browser() as page:
        if poller:
            add_poller(page)
        page.navigate(url)
        page.wait_for("ticks > 0")
        if pointer:
            page.click(*page.evaluate("(r => [r.left + r.width / 2, r.top + r.height / 2])"
                                      "(document.getElementById('readout').getBoundingClientRect())"))
        return counted(page, lambda page: page.evaluate("ticks"))


# Records, in an isolated world, when each press of Space comes and when the
# step counter's readout changes after it, which the page does inside the
# callback of the frame that draws it.
PRESS_TIMES = """
window.presses = [];
addEventListener('keydown', function(event) {
    if (event.key === ' ') presses.push({down: event.timeStamp, drawn: null});
}, true);
addEventListener('DOMContentLoaded', function() {
    new MutationObserver(function() {
        var last = presses[presses.length - 1];
        if (last && last.drawn === null) last.drawn = performance.now();
    }).observe(document.body, {subtree: true, childList: true, characterData: true});
});
"""
PRESSES = 50


def press_latency(url):
    """From each of PRESSES presses of Space on the step button, apart by a
    random 60 to 200 ms, to the frame that draws its step: median and maximum
    in ms."""
    with browser.Browser() as page:
        page.call("Page.addScriptToEvaluateOnNewDocument", source=PRESS_TIMES, worldName="presses")
        page.navigate(url)
        page.wait_through_reloads(SHOWN)
        page.click(*centre_of(page, "step_knapp"))
        page.pump(1.0)
        choose = random.Random(2002)
        for _ in range(PRESSES):
            page.key("space")
            page.pump(choose.uniform(0.06, 0.2))
        page.pump(0.3)
        context = [e["params"]["context"]["id"] for e in page.events
                   if e.get("method") == "Runtime.executionContextCreated"
                   and e["params"]["context"]["name"] == "presses"][0]
        presses = page.call("Runtime.evaluate", expression="JSON.stringify(presses)", contextId=context,
                            returnByValue=True)["result"]["value"]
        times = [p["drawn"] - p["down"] for p in json.loads(presses)[-PRESSES:] if p["drawn"] is not None]
        if len(times) != PRESSES:
            raise browser.PageError(f"{PRESSES - len(times)} of {PRESSES} presses drew no step")
        return statistics.median(times), max(times)


def print_row(label, interval, runs):
    steps = statistics.median(run[0] for run in runs)
    cpu = statistics.median(run[1] for run in runs)
    print(f"{label:<52} {interval:>5} ms {steps:>9.1f} {steps * interval / 10:>7.1f}% {cpu:>5.1f}%")
    if "--threads" in sys.argv:
        names = {name for run in runs for name in run[2]}
        shares = {name: statistics.median(run[2].get(name, 0) for run in runs) for name in names}
        print("    by thread: " + ", ".join(f"{name} {share:.1f}%" for name, share in
                                          sorted(shares.items(), key=lambda item: -item[1]) if share >= 0.3))


def start_up(url):
    with browser.Browser() as page:
        page.call("Page.addScriptToEvaluateOnNewDocument", source=FIRST_FRAME)
        times = []
        for _ in range(STARTUP_RUNS):
            page.navigate(url + "?" + str(time.monotonic()))
            page.wait_for("window.firstFrame !== undefined")
            times.append(page.evaluate("window.firstFrame"))
        return statistics.median(times)


def sites(build):
    """The sites to measure, by name: this build's, and the one named by --against."""
    found = [("this build", os.path.join(build, "site"))]
    if "--against" in sys.argv:
        at = sys.argv.index("--against")
        found.append((sys.argv[at + 1], sys.argv[at + 2]))
    return found


def main():
    build = sys.argv[1]
    measured = []
    for name, site in sites(build):
        isolated = site_server.start(site)
        plain = site_server.start(site, isolated=False)
        measured.append((name, site, f"http://127.0.0.1:{isolated.server_address[1]}/",
                         f"http://127.0.0.1:{plain.server_address[1]}/"))
    named = len(measured) > 1

    print("Step rate in headless Chromium: the real page, speed slider by keys, box ticked by a click;")
    print(f"CPU of all of the browser's processes; medians of {RUNS} runs of {SECONDS} s")
    print(f"{'page, how served, timer':<52} {'interval':>8} {'steps/s':>9} {'of asked':>8} {'CPU':>6}")
    # The worker yardsticks that the simulator's 1 ms rows are held against
    # run in the same turns as those rows, beside them: the machine's moods of
    # a minute fall on both alike.
    baseline = site_server.start(os.path.join(HERE, "web_baseline"))
    baseline_url = f"http://127.0.0.1:{baseline.server_address[1]}/"
    beside_plain = [("worker", "1", "one line", False, False), ("worker", "1", "one line, pointer on it", False, True)]
    beside_poller = [("worker", "1", "one line, pointer, poller", True, True)]
    rows = [("headers", interval, {"beside": beside_plain if interval == 1 else []}) for interval in INTERVALS]
    rows += [("headers, poller", 1, {"poller": True, "beside": beside_poller}),
             ("headers, hidden tab", 1, {"hidden": True}),
             ("no headers", 1, {"plain": True}), ("forced reload", 1, {"plain": True, "forced_reload": True})]
    for served, interval, how in rows:
        runs = {name: [] for name, *_ in measured}
        beside = {yardstick: [] for yardstick in how.get("beside", [])}
        for _ in range(RUNS):  # the sites in turns, so that the machine's moods fall on each alike
            for name, _, isolated_url, plain_url in measured:
                url = plain_url if how.get("plain") else isolated_url
                runs[name].append(rate(url, interval, how.get("forced_reload", False), how.get("poller", False),
                                       how.get("hidden", False)))
            for yardstick in beside:
                beside[yardstick].append(yardstick_rate(baseline_url, *yardstick))
        for name, *_ in measured:
            label = f"simulator{' (' + name + ')' if named else ''}, {served}, {runs[name][0][3]}"
            print_row(label, interval, runs[name])
        for (thread, _, drawn, *_), yardstick_runs in beside.items():
            print_row(f"  beside it: yardstick ({thread}), {drawn}", 1, yardstick_runs)
    for yardstick in (("page", "0", "nothing", False, False), ("page", "1", "one line", False, False),
                      ("worker", "0", "nothing", False, False)):
        print_row(f"yardstick, {yardstick[0]}, {yardstick[2]}", 1,
                  [yardstick_rate(baseline_url, *yardstick) for _ in range(RUNS)])

    print()
    print(f"From a press of Space on the step button to the frame that draws its step, {PRESSES} presses,")
    print(f"timer off; medians of {RUNS} runs of the median and of the maximum:")
    latencies = {name: [] for name, *_ in measured}
    for _ in range(RUNS):  # in turns, as the rows above
        for name, _, isolated_url, _ in measured:
            latencies[name].append(press_latency(isolated_url))
    for name, runs in latencies.items():
        print(f"  {name}: median {statistics.median(r[0] for r in runs):.1f} ms, "
              f"maximum {statistics.median(r[1] for r in runs):.1f} ms")

    print()
    print("Start-up in headless Chromium, from navigation to the first frame showing the window, from the local")
    for name, site, isolated_url, _ in measured:
        print(f"  server, {name}: {start_up(isolated_url):.1f} ms (median of {STARTUP_RUNS})")
    for name, site, *_ in measured:
        loaded = [file for file in LOADED if os.path.exists(os.path.join(site, file))]
        size = sum(os.path.getsize(os.path.join(site, file)) for file in loaded)
        print(f"What the page loads but the font, {name}: {size / 1000:.1f} KB ({size} bytes: {', '.join(loaded)})")


if __name__ == "__main__":
    main()
