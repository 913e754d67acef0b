"""What the real page shows around the window, in headless Chromium: a line
that says it is starting while its program loads, one that says it needs
scripts where they are off, and, on a screen narrower than the window, the
whole window scaled to fit with no sideways scrolling, where a tap presses
the button and ticks the box and a drag moves a thumb; at the window's own
size it stays 1:1; on screens of 2 and 3 pixels to the page's one, every lamp
is its picture with each pixel repeated, and a group box's frame is etched at
every ratio; a window made smaller than its layout scrolls, and back.
    screens_test.py SITE_FOLDER"""

import os
import sys
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import browser  # noqa: E402
from checks import expect, finish  # noqa: E402
sys.path.insert(0, os.path.join(HERE, "..", "operator"))
from lamps import Lamps  # noqa: E402
import scenario  # noqa: E402
from page_program import SHOWN, centre_of, lamps, settle, text_of, value_of  # noqa: E402
import site_server  # noqa: E402

site = sys.argv[1]
program_held = threading.Event()


class HoldingProgram(site_server.Handler):
    """Serves the program only once the test lets it go."""

    def do_GET(self):
        if self.path.startswith("/varnolt.wasm"):
            program_held.wait(30)
        super().do_GET()


STATUS = "(s => s.hidden || getComputedStyle(s).display === 'none' ? '' : s.textContent)" \
         "(document.getElementById('status'))"
# The window's box, and whether the page scrolls sideways.
FITS = "(r => [Math.round(r.left) >= 0 && Math.round(r.right) <= innerWidth, " \
       "document.documentElement.scrollWidth > document.documentElement.clientWidth])" \
       "(document.querySelector('section.form').getBoundingClientRect())"
# A group box's frame, its left, top, right and bottom lines as the page lays
# them out.
FRAME = "(r => [r.left, r.top + 7, r.right - 1, r.bottom - 1])" \
        "(document.querySelector('[data-name=GroupBox4]').getBoundingClientRect())"
DARK, LIGHT, FACE = "#a0a0a0", "#ffffff", "#efefef"
ETCHED = {"left": [DARK, LIGHT, FACE], "top": [DARK, LIGHT, FACE], "right": [FACE, DARK], "bottom": [FACE, DARK]}


def frame_edges(page, ratio):
    """The pixels across each line of the frame, inward to outward at the
    right and bottom, outward to inward at the left and top, away from the
    caption."""
    left, top, right, bottom = page.evaluate(FRAME)
    image = page.screenshot()
    middle, along = (top + bottom) // 2, right - 10

    def at(x, y):
        return f"#{image.pixel(int(x * ratio), int(y * ratio)):06x}"
    return {"left": [at(left + i, middle) for i in range(3)], "top": [at(along, top + i) for i in range(3)],
            "right": [at(right - 1, middle), at(right, middle)], "bottom": [at(along, bottom - 1), at(along, bottom)]}


# The window made SIZE (width, height) through the page's own path for new
# bounds, its client area then scrolled as far as it goes: how it overflows,
# and where GroupBox1 is in it.
SIZED = """(size => {{
    const [id, form] = Object.entries(Page.elements).find(([, e]) => e && e.kind === Page.shared.ElementKind.Form);
    const Bounds = Page.shared.PageProperty.Bounds;
    Page.pending.set(Number(id), {{[Bounds]: {{...JSON.parse(form.shown[Bounds]), width: size[0], height: size[1]}}}});
    Page.putIn();
    const client = form.container;
    client.scrollTop = client.scrollHeight;
    client.scrollLeft = client.scrollWidth;
    const group = document.querySelector('[data-name=GroupBox1]').getBoundingClientRect();
    const area = client.getBoundingClientRect();
    return [getComputedStyle(client).overflowY, Math.round(group.left - area.left), Math.round(group.top - area.top)];
}})([{}, {}])"""

THUMB = "(i => [Page.trackBarThumbX(i), (r => r.top + r.height / 2)(i.getBoundingClientRect())])" \
        "(document.querySelector('[data-name=temp0] input'))"

server = site_server.start(site, handler=HoldingProgram)
url = f"http://127.0.0.1:{server.server_address[1]}/"

with browser.Browser(1000, 700) as page:
    page.navigate(url)
    expect("while its program loads the page says that it is starting", "The simulator is starting…",
           page.evaluate(STATUS))
    program_held.set()
    expect("then it shows the window", True, page.wait_for(SHOWN, 20))
    expect("and the line is gone", "", page.evaluate(STATUS))
    expect("at the window's own size and above it is shown 1:1", [1, [True, False]],
           [page.evaluate("Page.zoom"), page.evaluate(FITS)])
    expect("a group box's frame is etched: a dark line, and a light one inside it at the top and left",
           ETCHED, frame_edges(page, 1))
    width, height = page.evaluate("(r => [r.width, r.height])(document.querySelector('section.form')"
                                  ".getBoundingClientRect())")
    overflow, left, top = page.evaluate(SIZED.format(300, 200))
    expect("a window made smaller than its layout scrolls to its end", ["auto", True, True],
           [overflow, left < 16, top < 16])
    expect("and made large again it scrolls back, the group box at its place", [16, 16],
           page.evaluate(SIZED.format(round(width), round(height)))[1:])

    page.call("Emulation.setScriptExecutionDisabled", value=True)
    page.navigate(url)
    shown = page.call("Runtime.evaluate", expression="document.body.innerText", returnByValue=True)
    expect("with scripts off the page says only that it needs them",
           "The simulator runs as a script of this page: allow scripts for this site, then reload the page.",
           shown["result"]["value"].strip())
    page.call("Emulation.setScriptExecutionDisabled", value=False)

with browser.Browser(400, 700) as page:
    page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=1)
    page.navigate(url)
    expect("on a screen narrower than the window the window shows", True, page.wait_for(SHOWN, 20))
    settle(page)
    zoom = page.evaluate("Page.zoom")
    expect("scaled down to fit", True, 0.5 < zoom < 1)
    expect("whole, with no sideways scrolling", [True, False], page.evaluate(FITS))

    page.touch(centre_of(page, "step_knapp"))
    expect("a tap on the button steps", "Step Counter: 0", text_of(page, "Label1"))
    page.touch(centre_of(page, "CheckBox1"))
    expect("a tap on the box ticks it", True,
           page.evaluate("document.querySelector('[data-name=CheckBox1] input').checked"))
    page.touch(centre_of(page, "CheckBox1"))
    # A finger on a slider's channel pages as a press of the mouse does: once
    # for a tap, on every 500 ms while it stays (the slider is at 50 of 1..100).
    channel = page.evaluate("(r => [r.left + r.width * 0.85, r.top + r.height / 2])"
                            "(document.querySelector('[data-name=temp1] input').getBoundingClientRect())")
    page.touch(channel)
    expect("a tap on a slider's channel pages once toward the finger", 52, value_of(page, "temp1"))
    page.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[dict(zip("xy", channel))])
    page.pump(1.25)
    page.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
    expect("a touch held 1.25 s there pages three times", 58, value_of(page, "temp1"))
    x, y = page.evaluate(THUMB)
    right = page.evaluate("(r => r.right)(document.querySelector('[data-name=temp0] input').getBoundingClientRect())")
    page.touch((x, y), (x + 5, y), (right + 20, y))
    expect("a drag of the scaled thumb to beyond the end moves it to Max", 100, value_of(page, "temp0"))
    expect("the page reported no error", [], page.errors + [t for kind, t in page.console if kind == "error"])

reader = Lamps(os.path.join(HERE, "..", "..", "resources"))
for ratio in (2, 3):
    with browser.Browser(1000, 700) as page:
        page.call("Emulation.setDeviceMetricsOverride", width=1000, height=700, deviceScaleFactor=ratio,
                  mobile=False)
        page.navigate(url)
        expect(f"at devicePixelRatio {ratio} the window shows", True, page.wait_for(SHOWN, 20))
        expect(f"at devicePixelRatio {ratio} each unlit lamp is its picture, each pixel repeated",
               scenario.START, lamps(page, reader, ratio))
        expect(f"at devicePixelRatio {ratio} a group box's frame is etched", ETCHED, frame_edges(page, ratio))
        page.key("Tab", times=3)
        page.key("Right", times=20)
        page.click(*centre_of(page, "step_knapp"))  # temp3 at 70: the step at counter 0 lights six fans
        expect(f"at devicePixelRatio {ratio} each lit lamp is its picture, each pixel repeated",
               scenario.MASK_243, lamps(page, reader, ratio))
finish()
