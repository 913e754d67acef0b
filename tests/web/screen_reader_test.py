"""The real page in Chromium and in Firefox as a screen reader finds it
through AT-SPI: a window on a virtual display, inside a private session bus
whose accessibility bus is switched on (support/on_display.sh within
support/accessibility_bus.sh). Keys go in over each browser's remote
protocol; what the page tells the screen reader is read from the bus: the
objects, their values and the events it sends.
    screen_reader_test.py SITE_FOLDER"""

import collections
import faulthandler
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
import firefox  # noqa: E402
from checks import expect, finish  # noqa: E402
from page_program import centre_of, settle, value_of  # noqa: E402
import site_server  # noqa: E402

site = sys.argv[1]
FORM_CAPTION = "Simulator - Varnolt - vt 2002"

# A call to the bus that never returns shows where, within CTest's limit.
faulthandler.dump_traceback_later(150, exit=True)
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


def the_form(application):
    """The page's window on the bus: the object its heading stands in. A
    browser builds its tree for the bus once a reader has asked for it, which
    on a busy machine takes a while."""
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        for app in pyatspi.Registry.getDesktop(0):
            if not app or app.name != application:
                continue
            for node in descendants(app):
                if node.getRole() == pyatspi.ROLE_HEADING and node.name == FORM_CAPTION:
                    return node.parent
        time.sleep(0.1)
    sys.exit(f"the page's window never showed up on the accessibility bus in {application}")


OBJECT = "\ufffc"  # where a text holds an object of its own


def own_text(node):
    """The text an object holds itself, without the objects within it."""
    try:
        text = node.queryText()
    except NotImplementedError:
        return ""
    return text.getText(0, text.characterCount).replace(OBJECT, "").strip()


def readout(form, caption):
    """The object that holds the readout's text: a text of its own in Chromium,
    a section in Firefox."""
    found = [node for node in descendants(form) if node.childCount == 0
             and (node.name or own_text(node)).startswith(caption)]
    return found[0] if len(found) == 1 else None


def member(form, role, name):
    found = [node for node in descendants(form) if node.getRole() == role and node.name == name]
    return found[0] if len(found) == 1 else None


def spoken_names(form):
    """What a screen reader reads out of the window walking through it: each
    object's name, and else the text a text of its own holds (an object in
    Chromium, the text of a section in Firefox); a heading's text is its name,
    read once."""
    spoken = []
    for node in descendants(form):
        if node.getRole() in (pyatspi.ROLE_STATIC, pyatspi.ROLE_LABEL) and node.parent.getRole() == pyatspi.ROLE_HEADING:
            continue
        said = node.name.strip() or (own_text(node) if node.childCount == 0 else "")
        if said:
            spoken.append(said)
    return spoken


def check(engine, page, application):
    page.navigate(url)
    expect(f"{engine}: the window is shown", True,
           page.wait_for("!!document.querySelector('section.form:not([hidden])')"))
    settle(page)
    form = the_form(application)
    pump(0.5)

    doubled = sorted(name for name, times in collections.Counter(spoken_names(form)).items() if times > 1)
    expect(f"{engine}: no name is read twice", [], doubled)

    # ---- a slider's new value reaches the screen reader as the key moves it
    slider = member(form, pyatspi.ROLE_SLIDER, "Temperaturgivare 0")
    expect(f"{engine}: the first slider is on the bus once", True, slider is not None)
    page.evaluate("document.querySelector('[data-name=temp0] input').focus()")
    for key in ("Right", "PageDown", "End"):
        heard.clear()
        page.key(key)
        value = value_of(page, "temp0")
        pump(0.3)
        told = [event for event in heard if event[0].startswith("object:property-change:accessible-value")
                or event[0].startswith("object:value-changed")]
        expect(f"{engine}: {key} on the slider is told as a change of its value",
               [("slider", "Temperaturgivare 0")], sorted({(role, name) for _, role, name, _ in told}))
        expect(f"{engine}: and the screen reader reads the new value after {key}", value,
               round(slider.queryValue().currentValue))

    # ---- the running timer: nothing a reader would speak unasked, and the
    # readouts' texts changed in place
    readouts = {caption: readout(form, caption) for caption in ("Step Counter:", "HW_FANS:")}
    expect(f"{engine}: both readouts are on the bus", True, all(readouts.values()))
    page.evaluate("document.querySelector('[data-name=TrackBar1] input').focus()")
    page.key("Home")  # 1 ms
    page.click(*centre_of(page, "CheckBox1"))
    settle(page)
    pump(0.5)
    heard.clear()
    pump(2)
    expect(f"{engine}: the timer runs", True, page.evaluate("Page.ticks") > 200)
    expect(f"{engine}: nothing the timer changes is told as a new description, which a reader speaks "
           "where its cursor rests", [], sorted({role for kind, role, _, _ in heard
                                                if kind.endswith("accessible-description")}))
    expect(f"{engine}: while the timer runs nothing is added to the window or taken from it", [],
           [role for kind, role, _, _ in heard if kind.startswith("object:children-changed")])
    lamps = [node.name for node in descendants(form) if node.getRole() == pyatspi.ROLE_IMAGE]
    expect(f"{engine}: each lamp place tells its state after its name, there when it is read", 6,
           sum(name.endswith((", on", ", off")) for name in lamps))
    expect(f"{engine}: the readouts are the same objects, with their new text", [True, True],
           [readout(form, caption) is held and (held.name or own_text(held)) != caption
            for caption, held in readouts.items()])
    changes = collections.Counter(source for kind, _, _, source in heard
                                  if source in readouts.values() and (kind.endswith("accessible-name")
                                                                      or kind.startswith("object:text-changed:insert")))
    frames = 2000 / page.evaluate("Page.shared.PAGE_FRAME_MILLISECONDS")
    expect(f"{engine}: each readout's text is told at most once a frame", [True, True],
           [0 < changes[held] <= frames + 1 for held in readouts.values()])


server = site_server.start(site)
url = f"http://127.0.0.1:{server.server_address[1]}/"

with browser.Browser(extra_arguments=["--force-renderer-accessibility"], headless=False) as page:
    check("Chromium", page, "Chromium")
heard.clear()
with firefox.Firefox(headless=False) as page:
    check("Firefox", page, "Firefox")

finish()
