#!/usr/bin/env python3
"""The web page at 1 ms in each browser engine Debian ships, beside the
yardstick in the same engine.

engines_table.py WEB_BUILD_DIR [--runs N] [--threads]

For Chromium, Firefox ESR and WebKitGTK (MiniBrowser through WebKitWebDriver,
on an Xvfb display of its own), each at a 1000 x 700 viewport and served with
the headers that isolate it: the simulator at 1 ms (the speed slider set and
the box ticked by the operator's keys) and the yardstick (web_baseline/: a
clock in a worker, counting and showing one line at most every 40 ms) on the
cheapest clock the engine gives a worker (a worker that blocks in
Atomics.wait where memory is shared, else timers set from a nested echo
worker's answers) and on the clock the simulator got, in turns, N runs each
(5 unless told). Each row gives the clock, the steps a second (each count
divided by the time its ticks took on the counting thread's own clock, so
that when the page happens to hear of a count cannot move the rate), the
ticks lost a second against the 1000 asked, and the CPU of all of the
engine's processes (the X server's not counted). The medians print as one
table. With --threads, a second table gives each row's CPU by the names of
the engine's threads (medians, those of 0.3 % or more): where a page's frame
costs more than the yardstick's in that engine, and in which of its parts.
"""
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "web"))
import browser  # noqa: E402
import firefox  # noqa: E402
from page_program import SHOWN, TICKS, PageProgram, settle, ticks_per_second  # noqa: E402
import site_server  # noqa: E402
import webkit  # noqa: E402

VIEWPORT = (1000, 700)
SECONDS = 5
RUNS = int(sys.argv[sys.argv.index("--runs") + 1]) if "--runs" in sys.argv else 5
ENGINES = (("Chromium", browser.Browser, {}), ("Firefox", firefox.Firefox, {"click_for_activation": True}),
           ("WebKit", webkit.WebKit, {"shift_tab_by_tabs": True}))


def counted(page, ticks):
    """The ticks a second, read by ticks (an expression of the page: the count
    and the counting clock's time of its last tick), and the engine's CPU
    share over the same while, in all and by the names of its threads."""
    page.pump(2.0)  # past the first seconds, in which the engine compiles and settles
    cpu, threads, started = page.cpu_seconds(), page.cpu_seconds_by_thread(), time.monotonic()
    rate = ticks_per_second(page, SECONDS, ticks)
    elapsed = time.monotonic() - started
    threads = {name: 100 * (seconds - threads.get(name, 0)) / elapsed
               for name, seconds in page.cpu_seconds_by_thread().items()}
    return rate, 100 * (page.cpu_seconds() - cpu) / elapsed, threads


def simulator(Driver, stand_ins, url):
    with Driver(*VIEWPORT) as page:
        page.navigate(url)
        page.wait_for(SHOWN, 30)
        settle(page)
        program = PageProgram(page, url, None, **stand_ins)
        program.key("Tab", times=9)
        program.key("Home")
        program.key("Tab", shift=True)
        program.key("space")
        page.pump(0.2)
        clock = page.evaluate("document.documentElement.dataset.timer")
        return (*counted(page, TICKS), clock)


def yardstick(Driver, url, clock=""):
    with Driver(*VIEWPORT) as page:
        page.navigate(f"{url}?thread=worker&draw=1&interval=1&clock={clock}")
        page.wait_for("ticks > 0", 10)
        return (*counted(page, "[ticks, tickedAt]"), page.evaluate("clock"))


def median_row(runs):
    return statistics.median(r[0] for r in runs), statistics.median(r[1] for r in runs), runs[0][3]


def median_threads(runs):
    names = {name for run in runs for name in run[2]}
    shares = {name: statistics.median(run[2].get(name, 0) for run in runs) for name in names}
    return ", ".join(f"{name} {share:.1f}" for name, share in sorted(shares.items(), key=lambda item: -item[1])
                     if share >= 0.3)


site = site_server.start(os.path.join(sys.argv[1], "site"))
baseline = site_server.start(os.path.join(HERE, "web_baseline"))
site_url = f"http://127.0.0.1:{site.server_address[1]}/"
baseline_url = f"http://127.0.0.1:{baseline.server_address[1]}/"

print(f"At 1 ms, {VIEWPORT[0]} x {VIEWPORT[1]}, medians of {RUNS} runs of {SECONDS} s, in turns:")
print("| engine | what | clock | steps/s | lost/s | CPU % | steps/s of the yardstick | CPU over it, points |")
print("|---|---|---|---|---|---|---|---|")
by_thread = []
for engine, Driver, stand_ins in ENGINES:
    ours, cheapest, same = [], [], []
    for _ in range(RUNS):
        ours.append(simulator(Driver, stand_ins, site_url))
        cheapest.append(yardstick(Driver, baseline_url))
        same.append(yardstick(Driver, baseline_url, ours[-1][3]))
    yard = median_row(cheapest)
    for what, runs in (("the simulator", ours), ("yardstick", cheapest), ("yardstick, the simulator's clock", same)):
        steps, cpu, clock = median_row(runs)
        print(f"| {engine} | {what} | {clock} | {steps:.1f} | {max(0.0, 1000 - steps):.1f} | {cpu:.1f} "
              f"| {100 * steps / yard[0]:.1f} % | {cpu - yard[1]:+.1f} |")
        by_thread.append(f"| {engine} | {what} | {median_threads(runs)} |")
if "--threads" in sys.argv:
    print("\nCPU % by thread, medians:")
    print("| engine | what | threads |")
    print("|---|---|---|")
    print("\n".join(by_thread))
