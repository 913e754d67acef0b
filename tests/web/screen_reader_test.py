"""The real page in Chromium as a screen reader finds it through AT-SPI: a
window on the virtual display with the renderer's accessibility on, inside a
private session bus whose accessibility bus is switched on (run by
screen_reader_test.sh). Keys go in over the DevTools protocol; what the page
tells the screen reader is read from the bus: the objects, their values and
the events it sends.
    screen_reader_test.py SITE_FOLDER"""

import collections
import os
import sys
import time

import pyatspi
from gi.repository import GLib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "operator"))
from atspi_reader import descendants  # noqa: E402
import browser  # noqa: E402
from checks import expect, finish  # noqa: E402
from page_program import settle, value_of  # noqa: E402
import site_server  # noqa: E402

site = sys.argv[1]
FORM_CAPTION = "Simulator - Varnolt - vt 2002"

heard = []


def listen(event):
    try:
        heard.append((event.type, event.source.getRoleName(), event.source.name, event.source))
    except Exception:  # the source went before it was read
        heard.append((event.type, "", "", None))


for kind in ("object:property-change:accessible-value", "object:value-changed", "object:children-changed",
             "object:text-changed", "object:property-change:accessible-name",
             "object:property-change:accessible-description", "object:state-changed"):
    pyatspi.Registry.registerEventListener(listen, kind)


def pump(seconds):
    """Takes in what the bus brings for so long."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        while context.iteration(False):
            pass
        time.sleep(0.002)


def the_form():
    """The page's window on the bus: the object its heading stands in."""
    for _ in range(100):
        for app in pyatspi.Registry.getDesktop(0):
            for node in descendants(app) if app else ():
                if node.getRole() == pyatspi.ROLE_HEADING and node.name == FORM_CAPTION:
                    return node.parent
        time.sleep(0.1)
    sys.exit("the page's window never showed up on the accessibility bus")


def member(form, role, name):
    found = [node for node in descendants(form) if node.getRole() == role and node.name == name]
    return found[0] if len(found) == 1 else None


def spoken_names(form):
    """What a screen reader reads out of the window walking through it: each
    object's name, and the text that stands on its own; a heading's text is its
    name, read once."""
    spoken = []
    for node in descendants(form):
        role = node.getRole()
        if role == pyatspi.ROLE_STATIC or role == pyatspi.ROLE_LABEL:
            if node.parent.getRole() != pyatspi.ROLE_HEADING and node.name.strip():
                spoken.append(node.name.strip())
        elif node.name and role != pyatspi.ROLE_SECTION:
            spoken.append(node.name.strip())
    return spoken


server = site_server.start(site)
url = f"http://127.0.0.1:{server.server_address[1]}/"

with browser.Browser(extra_arguments=["--force-renderer-accessibility"], headless=False) as page:
    page.navigate(url)
    expect("the window is shown", True, page.wait_for("!!document.querySelector('section.form:not([hidden])')"))
    settle(page)
    form = the_form()
    pump(0.5)

    doubled = sorted(name for name, times in collections.Counter(spoken_names(form)).items() if times > 1)
    expect("no name is read twice", [], doubled)
    expect("the ticks are not read", [], [node.name for node in descendants(form)
                                          if node.getRole() == pyatspi.ROLE_STATIC and not node.name.strip()])

    # ---- a slider's new value reaches the screen reader as the key moves it
    slider = member(form, pyatspi.ROLE_SLIDER, "Temperaturgivare 0")
    expect("the first slider is on the bus once", True, slider is not None)
    for key in ("Right", "PageDown", "End"):
        heard.clear()
        page.key(key)
        value = value_of(page, "temp0")
        pump(0.3)
        told = [event for event in heard if event[0].startswith("object:property-change:accessible-value")
                or event[0].startswith("object:value-changed")]
        expect(f"{key} on the slider is told as a change of its value", [("slider", "Temperaturgivare 0")],
               sorted({(role, name) for _, role, name, _ in told}))
        expect(f"and the screen reader reads the new value after {key}", value,
               round(slider.queryValue().currentValue))

    # ---- the running timer changes the readouts' texts in place
    readouts = {name: member(form, pyatspi.ROLE_STATIC, name) for name in ("Step Counter:", "HW_FANS:")}
    expect("both readouts are on the bus", True, all(readouts.values()))
    page.evaluate("document.querySelector('[data-name=TrackBar1] input').focus()")
    page.key("Home")  # 1 ms
    page.evaluate("document.querySelector('[data-name=CheckBox1] input').focus()")
    page.key("space")
    settle(page)
    pump(0.5)
    heard.clear()
    pump(2)
    expect("the timer runs", True, page.evaluate("Page.ticks") > 1000)
    by_kind = collections.Counter((kind.split(":")[1], role) for kind, role, _, _ in heard)
    expect("while the timer runs nothing is added to the window or taken from it", 0,
           sum(times for (kind, _), times in by_kind.items() if kind == "children-changed"))
    expect("nothing the timer changes is told as a new description, which a reader speaks where its cursor rests",
           [], sorted({role for kind, role, _, _ in heard if kind.endswith("accessible-description")}))
    lamps = sorted(node.name for node in descendants(form) if node.getRole() == pyatspi.ROLE_IMAGE)
    expect("each lamp place tells its state in its name, read when it is read", 6,
           sum(name.endswith((", on", ", off")) for name in lamps))
    names_now = {node.name.split()[0] for node in descendants(form) if node.getRole() == pyatspi.ROLE_STATIC}
    expect("the readouts are the same objects, with their new text", [True, True],
           [readout.name != name and readout.name.split()[0] in names_now for name, readout in readouts.items()])
    readout_events = sum(1 for kind, _, _, source in heard
                         if kind.startswith("object:property-change:accessible-name") and source in readouts.values())
    frames = 2000 / page.evaluate("Page.shared.PAGE_FRAME_MILLISECONDS")
    expect("each readout's text is told at most once a frame", True, 0 < readout_events <= 2 * (frames + 1))

finish()
