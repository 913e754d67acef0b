"""The real page in each browser engine that Debian ships: Chromium, Firefox
ESR (Gecko) and WebKitGTK's MiniBrowser (WebKit), each at a 1000 x 700
viewport, served with the two headers that isolate it.
- The look: each slider, cropped to its box less the one-pixel edge where the
  focus rectangle goes (headless Firefox never has the system's focus, so it
  draws none), differs from Chromium's in at most 3 % of its pixels by more
  than 48 in a channel; each lamp place is identical to Chromium's; the check
  box, the button, the group boxes and the whole window, whose texts each
  engine smooths in its own way (WebKit also sets them a pixel higher),
  differ in at most 12 %.
- A click on the button steps the window.
- The operator's scenario, as on every platform, in Firefox and WebKit
  (operator_test.py runs it in Chromium).
Prints each engine's clock and steps a second at 1 ms, which no check asks
for: the rate depends on how busy the machine is.
    engines_test.py SITE_FOLDER RESOURCES_FOLDER"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "operator"))
import browser  # noqa: E402
from checks import expect, finish  # noqa: E402
import firefox  # noqa: E402
from lamps import Lamps  # noqa: E402
from page_program import SHOWN, PageProgram, centre_of, settle, text_of, ticks_per_second  # noqa: E402
import scenario  # noqa: E402
import site_server  # noqa: E402
import webkit  # noqa: E402

site, resources = sys.argv[1], sys.argv[2]
VIEWPORT = (1000, 700)
SLIDERS = [f"temp{i}" for i in range(8)] + ["TrackBar1"]
LAMP_IMAGES = [f"{kind}{i}" for kind in ("ledOff", "led") for i in range(8)]
WITH_TEXT = ["CheckBox1", "step_knapp", "GroupBox1", "GroupBox2", "GroupBox3", "GroupBox4", "Form1"]
UNLIKE = 48      # a pixel differs when one of its channels differs by more than this
SLIDER_SHARE = 0.03
TEXT_SHARE = 0.12

# Each named control's box in whole pixels: [left, top, width, height].
BOXES = "Object.fromEntries(%s.map(name => [name, (r => [Math.round(r.left), Math.round(r.top), " \
        "Math.round(r.width), Math.round(r.height)])(document.querySelector(`[data-name=${name}]`)" \
        ".getBoundingClientRect())]))"


def looks(page):
    """Each slider's and lamp image's pixels, from one picture of the viewport."""
    settle(page)
    boxes = page.evaluate(BOXES % (SLIDERS + LAMP_IMAGES + WITH_TEXT))
    whole = page.screenshot()
    shown = {}
    for name, (left, top, width, height) in boxes.items():
        edge = 1 if name in SLIDERS else 0
        shown[name] = whole.crop(left + edge, top + edge, width - 2 * edge, height - 2 * edge)
    return shown


def unlike_share(one, other):
    if (one.width, one.height) != (other.width, other.height):
        return 1.0
    unlike = sum(1 for a, b in zip(one.pixels, other.pixels)
                 if any(abs((a >> shift & 255) - (b >> shift & 255)) > UNLIKE for shift in (0, 8, 16)))
    return unlike / len(one.pixels)


def steps_at_one_millisecond(program):
    """The speed slider to 1 by keys from the first stop, the box ticked by
    Space: the steps a second the page then counts, and its clock."""
    page = program.page
    program.key("Tab", times=9)
    program.key("Home")
    program.key("Tab", shift=True)
    program.key("space")
    page.pump(2.0)  # past the first seconds, in which the engine compiles and settles
    rate = ticks_per_second(page, 3.0)
    program.key("space")
    return rate, page.evaluate("document.documentElement.dataset.timer")


server = site_server.start(site)
url = f"http://127.0.0.1:{server.server_address[1]}/"
reader = Lamps(resources)

with browser.Browser(*VIEWPORT) as page:
    page.navigate(url)
    expect("Chromium shows the window", True, page.wait_for(SHOWN, 30))
    reference = looks(page)

# Each engine's driver, and what its scenario driver sends in place of the
# keys that it cannot send (page_program.py).
ENGINES = (("Firefox", firefox.Firefox, {"click_for_activation": True}),
           ("WebKit", webkit.WebKit, {"shift_tab_by_tabs": True}))
for engine, Driver, stand_ins in ENGINES:
    with Driver(*VIEWPORT) as page:
        program = PageProgram(page, url, reader, **stand_ins)
        page.navigate(url)
        expect(f"{engine} shows the window", True, page.wait_for(SHOWN, 30))
        shown = looks(page)
        for names, most in ((SLIDERS, SLIDER_SHARE), (WITH_TEXT, TEXT_SHARE)):
            for name in names:
                share = unlike_share(reference[name], shown[name])
                expect(f"{engine}: {name} looks as in Chromium (share of unlike pixels at most {most})",
                       True, share <= most)
                print(f"  {engine} {name}: {share:.4f} of its pixels unlike Chromium's")
        expect(f"{engine}: every lamp image is Chromium's, pixel for pixel", [],
               [name for name in LAMP_IMAGES if unlike_share(reference[name], shown[name]) > 0
                or reference[name].pixels != shown[name].pixels])

        page.click(*centre_of(page, "step_knapp"))
        expect(f"{engine}: a click on the button steps", ("Step Counter: 0", "HW_FANS: 0"),
               (text_of(page, "Label1"), text_of(page, "Label2")))

        page.navigate(url)
        page.wait_for(SHOWN, 30)
        rate, clock = steps_at_one_millisecond(program)
        print(f"{engine} at 1 ms: {rate:.1f} steps/s on the {clock} clock")
        expect(f"{engine}: a line under the window says so where the clock cannot hold 1 ms", clock != "wait",
               not page.evaluate("document.getElementById('clock').hidden"))
        expect(f"{engine}: the controller steps on its own at 1 ms", True, rate > 0)

        page.navigate(url)
        page.wait_for(SHOWN, 30)
        settle(page)
        scenario.run(program, lambda what, wanted, got: expect(f"{engine}: {what}", wanted, got))
finish()
