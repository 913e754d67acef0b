"""The real page in headless Firefox, as served by scripts/serve: it opens with
the window's start state, Tab and the slider's keys reach it, a click steps
it, and the controller runs at 1 ms on the clock that Firefox gives it. (The
button is clicked: headless Firefox activates no button by a key that its
remote protocol sends, on any page.) Prints the steps a second it made, which no
check asks for: the rate depends on how busy the machine is.
    firefox_test.py SITE_FOLDER"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import expect, finish  # noqa: E402
import firefox  # noqa: E402
import site_server  # noqa: E402

SHOWN = "document.querySelector('section.form:not([hidden])')"
SECONDS = 5


def settle(page):
    """Waits until the page has put in all the program had changed and drawn it."""
    page.evaluate("Page.sync().then(() => new Promise(done => requestAnimationFrame(() => "
                  "requestAnimationFrame(done))))", True)


def text_of(page, name):
    settle(page)
    return page.evaluate(f"document.querySelector('[data-name={name}]').textContent")


def centre_of(page, name):
    return [page.evaluate(f"(() => {{ const r = document.querySelector('[data-name={name}]')"
                          f".getBoundingClientRect(); return r.{edge} + r.{size} / 2; }})()")
            for edge, size in (("left", "width"), ("top", "height"))]


def focused(page):
    settle(page)
    return page.evaluate("(document.activeElement.closest('[data-name]') || {dataset: {}}).dataset.name || '(none)'")


server = site_server.start(sys.argv[1])
with firefox.Firefox() as page:
    page.navigate(f"http://127.0.0.1:{server.server_address[1]}/")
    expect("the window is shown", True, page.wait_for(SHOWN, 30))
    expect("the readouts start empty", ("Step Counter:", "HW_FANS:"),
           (text_of(page, "Label1"), text_of(page, "Label2")))
    expect("the first slider has the focus", "temp0", focused(page))

    page.key("Tab", shift=True)
    expect("Shift+Tab from the first stop wraps to the step button", "step_knapp", focused(page))
    page.click(*centre_of(page, "step_knapp"))
    expect("a click on the button steps once, with nothing on yet", ("Step Counter: 0", "HW_FANS: 0"),
           (text_of(page, "Label1"), text_of(page, "Label2")))

    page.key("Tab", shift=True)
    page.key("Home")
    settle(page)
    expect("Home on the speed slider", 1,
           page.evaluate("Number(document.querySelector('[data-name=TrackBar1] input').value)"))
    page.click(*centre_of(page, "CheckBox1"))
    expect("a click on the box runs the controller", True,
           page.evaluate("document.querySelector('[data-name=CheckBox1] input').checked"))
    time.sleep(2)  # past the first seconds, in which the browser compiles and settles
    first, started = page.evaluate("Page.ticks"), time.monotonic()
    time.sleep(SECONDS)
    steps = (page.evaluate("Page.ticks") - first) / (time.monotonic() - started)
    clock = page.evaluate("document.documentElement.dataset.timer")
    print(f"Firefox at 1 ms: {steps:.1f} steps/s on the {clock} clock")
    expect("the controller steps on its own", True, steps > 0)
finish()
