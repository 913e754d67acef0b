"""The real page in headless Firefox, as served by scripts/serve: it opens with
the window's start state, Tab and the slider's keys reach it, a click steps
it, and the controller runs at 1 ms on the clock that Firefox gives it. (The
button is clicked: headless Firefox activates no button by a key that its
remote protocol sends, on any page.) Prints the steps a second it made, which no
check asks for: the rate depends on how busy the machine is. Then the visits
a user makes, behind a host that sends no headers (Python's http.server):
the first, a reload straight after it, back from another page, and a reload
with the server stopped each show the window, isolated, within 5 s. (Its
remote protocol has no forced reload yet.) On screens of 2 and 3 pixels to the
page's one, the lamps are their pictures with each pixel repeated.
    firefox_test.py SITE_FOLDER"""

import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "operator"))
from checks import expect, finish  # noqa: E402
import firefox  # noqa: E402
from lamps import Lamps  # noqa: E402
from page_program import lamps, ticks_per_second  # noqa: E402
import scenario  # noqa: E402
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

    page.key("Up", ctrl=True)
    settle(page)
    expect("Ctrl+Up on the button goes to the speed slider, as Up does", "TrackBar1", focused(page))
    page.key("Home")
    settle(page)
    expect("Home on the speed slider", 1,
           page.evaluate("Number(document.querySelector('[data-name=TrackBar1] input').value)"))
    page.click(*centre_of(page, "CheckBox1"))
    expect("a click on the box runs the controller", True,
           page.evaluate("document.querySelector('[data-name=CheckBox1] input').checked"))
    time.sleep(2)  # past the first seconds, in which the browser compiles and settles
    steps = ticks_per_second(page, SECONDS)
    clock = page.evaluate("document.documentElement.dataset.timer")
    print(f"Firefox at 1 ms: {steps:.1f} steps/s on the {clock} clock")
    expect("the controller steps on its own", True, steps > 0)

# On screens of 2 and 3 pixels to the page's one, every lamp is its picture with each pixel repeated.
reader = Lamps(os.path.join(HERE, "..", "..", "resources"))
with firefox.Firefox() as page:
    for ratio in (2, 3):
        page.call("browsingContext.setViewport", context=page.context, viewport={"width": 1024, "height": 768},
                  devicePixelRatio=ratio)
        page.navigate(f"http://127.0.0.1:{server.server_address[1]}/")
        expect(f"at devicePixelRatio {ratio} the window is shown", True, page.wait_for(SHOWN, 30))
        expect(f"at devicePixelRatio {ratio} each unlit lamp is its picture, each pixel repeated", scenario.START,
               lamps(page, reader, ratio))
        page.key("Tab", times=3)
        page.key("Right", times=20)
        page.click(*centre_of(page, "step_knapp"))  # temp3 at 70: the step at counter 0 lights six fans
        expect(f"at devicePixelRatio {ratio} each lit lamp is its picture, each pixel repeated", scenario.MASK_243,
               lamps(page, reader, ratio))

ISOLATED_AND_SHOWN = f"crossOriginIsolated && {SHOWN}"
plain = site_server.PlainServer(sys.argv[1])
plain.start()
try:
    with firefox.Firefox() as page:
        address = f"http://127.0.0.1:{plain.port}/"
        page.navigate(address)
        expect("the first visit shows the window, isolated", True, page.wait_through_reloads(ISOLATED_AND_SHOWN))

        def shown_anew(go):
            before = page.evaluate("performance.timeOrigin")
            go()
            return page.wait_through_reloads(f"performance.timeOrigin !== {before!r} && {ISOLATED_AND_SHOWN}", 5)

        expect("a reload straight after it shows the window, isolated, within 5 s", True, shown_anew(page.reload))
        page.navigate("about:blank")
        page.back()
        expect("back from another page shows it, isolated, within 5 s", True,
               page.wait_through_reloads(ISOLATED_AND_SHOWN, 5))
        plain.stop()
        expect("with the server stopped, a reload shows it, isolated, within 5 s", True, shown_anew(page.reload))
finally:
    if plain.process.poll() is None:
        plain.stop()
finish()
