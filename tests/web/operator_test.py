"""The real page, served as scripts/serve serves it, used in headless Chromium as
an operator uses it: keys and clicks through the DevTools protocol, the lamps
read from the screen's pixels against the committed bitmaps, the readouts read
from the page.
    operator_test.py SITE_FOLDER RESOURCES_FOLDER"""

import os
import shutil
import struct
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
from checks import expect, finish  # noqa: E402
import site_server  # noqa: E402

site, resources = sys.argv[1], sys.argv[2]


def read_bmp(path):
    """A 4-bit BMP as rows of 0xRRGGBB, top row first, and its transparent
    colour (the bottom-left one)."""
    data = open(path, "rb").read()
    pixels_at = struct.unpack("<I", data[10:14])[0]
    header, width, height = struct.unpack("<Iii", data[14:26])
    palette = [struct.unpack("<BBBx", data[14 + header + 4 * i:18 + header + 4 * i]) for i in range(16)]
    row_bytes = (width * 4 + 31) // 32 * 4
    rows = []
    for y in range(height):
        row = data[pixels_at + (height - 1 - y) * row_bytes:]
        rows.append([palette[(row[x // 2] >> (0 if x % 2 else 4)) & 15] for x in range(width)])
    rows = [[r << 16 | g << 8 | b for (b, g, r) in row] for row in rows]
    return rows, rows[-1][0]


LAMP_ON = read_bmp(os.path.join(resources, "lamp_on.bmp"))
LAMP_OFF = read_bmp(os.path.join(resources, "lamp_off.bmp"))
LAMP_SIZE = 17


def lamp_state(image, left, top):
    """What the screen shows at a lamp place: "lit", "unlit" or "empty"."""
    background = image.pixel(left + LAMP_SIZE - 1, top + LAMP_SIZE - 1)

    def composite(*layers):
        shown = []
        for y in range(LAMP_SIZE):
            for x in range(LAMP_SIZE):
                colour = background
                for rows, clear in layers:
                    if y < len(rows) and x < len(rows[0]) and rows[y][x] != clear:
                        colour = rows[y][x]
                shown.append(colour)
        return shown

    seen = [image.pixel(left + x, top + y) for y in range(LAMP_SIZE) for x in range(LAMP_SIZE)]
    for state, layers in (("lit", (LAMP_OFF, LAMP_ON)), ("unlit", (LAMP_OFF,)), ("empty", ())):
        if seen == composite(*layers):
            return state
    return "torn"


# The places from the layout, whether or not they show anything.
PLACES = "[0,1,2,3,4,5,6,7].map(i => { const e = document.querySelector(`[data-name=ledOff${i}]`);" \
         "const r = e.parentNode.getBoundingClientRect();" \
         "return [Math.round(r.left) + parseInt(e.style.left), Math.round(r.top) + parseInt(e.style.top)]; })"


def lamps(page):
    settle(page)
    image = page.screenshot()
    return " ".join(lamp_state(image, x, y) for x, y in page.evaluate(PLACES))


def text_of(page, name):
    settle(page)
    return page.evaluate(f"document.querySelector('[data-name={name}]').textContent")


def value_of(page, name):
    settle(page)
    return page.evaluate(f"Number(document.querySelector('[data-name={name}] input').value)")


def focused(page):
    return page.evaluate("(document.activeElement.closest('[data-name]') || {dataset: {}}).dataset.name || '(none)'")


def centre_of(page, name):
    return page.evaluate(f"(() => {{ const r = document.querySelector('[data-name={name}]')"
                         ".getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; })()")


def channel_at(page, name, value):
    """The point of the slider's channel, in the thumb's row, that stands for value."""
    return page.evaluate(f"(() => {{ const input = document.querySelector('[data-name={name}] input');"
                         " const r = input.getBoundingClientRect(), min = Number(input.min), max = Number(input.max);"
                         " const thumb = parseFloat(getComputedStyle(document.documentElement)"
                         ".getPropertyValue('--thumb-width'));"
                         f" return [r.left + thumb / 2 + ({value} - min) / (max - min) * (r.width - thumb),"
                         " r.top + r.height / 2]; })()")


def accessible(page):
    """What a screen reader finds of the controls and lamps: role, name and
    description of each."""
    found = []
    for node in page.call("Accessibility.getFullAXTree")["nodes"]:
        role = node.get("role", {}).get("value")
        if node.get("ignored") or role not in ("slider", "checkbox", "button", "image"):
            continue
        found.append((role, node.get("name", {}).get("value", ""), node.get("description", {}).get("value", "")))
    return found


def lamps_heard(page):
    settle(page)
    return sorted((name, description) for role, name, description in accessible(page) if role == "image")


def counter(page):
    words = text_of(page, "Label1").split()
    return int(words[-1]) if words[-1].isdigit() else None


def settle(page):
    """Waits until the page has put in what was due and drawn it."""
    page.wait_for("!Page.frameAsked", 2)
    page.evaluate("new Promise(done => requestAnimationFrame(() => requestAnimationFrame(done)))", True)


# Changes "TForm1" in the layout's first line to "TFormX" in the program's
# memory, after the program is loaded and before it starts.
BREAK_LAYOUT = """
    onRuntimeInitialized: function () {
        var text = new TextEncoder().encode('object Form1: TForm1');
        outer: for (var i = 0; i < HEAPU8.length - text.length; ++i) {
            for (var j = 0; j < text.length; ++j) if (HEAPU8[i + j] !== text[j]) continue outer;
            HEAPU8[i + text.length - 1] = 88;
            break;
        }
    },"""

server = site_server.start(site)
url = f"http://127.0.0.1:{server.server_address[1]}/"

with browser.Browser() as page:
    page.navigate(url)
    expect("the window is shown", True, page.wait_for("!!document.querySelector('section.form:not([hidden])')"))
    settle(page)

    # ---- the start state
    expect("the page's title is the window's caption", "Simulator - Varnolt - vt 2002", page.evaluate("document.title"))
    expect("the window has its outer size", [631, 347],
           page.evaluate("(r => [r.width, r.height])(document.querySelector('section.form').getBoundingClientRect())"))
    expect("the page is isolated across origins", True, page.evaluate("crossOriginIsolated"))
    expect("temp0 has the focus", "temp0", focused(page))
    expect("every group box shows its caption over its frame", [True] * 4,
           page.evaluate("Array.from(document.querySelectorAll('.group')).map(g => { const c = "
                         "g.querySelector('.legend').getBoundingClientRect(), b = g.getBoundingClientRect(); "
                         "return c.width > 40 && c.height >= 13 && c.left > b.left && c.right < b.right; })"))
    expect("the readouts show their captions", ["Step Counter:", "HW_FANS:"],
           [text_of(page, "Label1"), text_of(page, "Label2")])
    expect("six unlit lamps and two empty places", "unlit unlit empty empty unlit unlit unlit unlit", lamps(page))
    expect("a screen reader finds the controls by their names",
           sorted([("slider", f"Temperaturgivare {i}", "") for i in range(8)] +
                  [("checkbox", "Kontinuerlig drift", ""), ("slider", "Hastighet:", ""),
                   ("button", "Stega manuellt", "")]),
           sorted(node for node in accessible(page) if node[0] != "image"))
    expect("and the six lamp places that show, each off",
           [(f"Fläktar {i}", "off") for i in (0, 1, 4, 5, 6, 7)], lamps_heard(page))
    page.click(*centre_of(page, "Label1"))
    expect("a press on a label keeps the focus", "temp0", focused(page))
    page.key("Tab", shift=True)
    expect("Shift+Tab from the first stop wraps to the last", "step_knapp", focused(page))
    page.key("Tab")
    expect("Tab from the last stop wraps to the first", "temp0", focused(page))

    # ---- the typical run, by keys and clicks
    page.key("Tab", times=3)
    expect("three Tabs reach temp3", "temp3", focused(page))
    page.key("Right", times=20)
    page.key("Up", times=2)
    page.key("Down", times=2)
    expect("20 Right keys take temp3 to 70; Up moves toward Min", 70, value_of(page, "temp3"))
    page.key("Tab", times=6)
    expect("six more Tabs reach the speed slider", "TrackBar1", focused(page))
    page.key("End")
    page.click(*centre_of(page, "CheckBox1"))
    expect("a click on the check box's caption ticks it and gives it the focus", [True, "CheckBox1"],
           [page.evaluate("document.querySelector('[data-name=CheckBox1] input').checked"), focused(page)])
    expect("the isolated page's clock waits with Atomics.waitAsync", "waitAsync",
           page.evaluate("document.documentElement.dataset.timer"))
    page.wait_for("document.querySelector('[data-name=Label1]').textContent !== 'Step Counter:'", 2)
    page.key("space")
    settle(page)
    expect("one tick at 500 ms steps at counter 0", "Step Counter: 1", text_of(page, "Label1"))
    expect("the mask readout shows 243", "HW_FANS: 243", text_of(page, "Label2"))
    expect("a tick at counter 0 lights fans 0, 1, 4, 5, 6, 7", "lit lit empty empty lit lit lit lit", lamps(page))
    expect("a screen reader hears the lit lamps on", [(f"Fläktar {i}", "on") for i in (0, 1, 4, 5, 6, 7)],
           lamps_heard(page))

    page.click(*centre_of(page, "step_knapp"))
    # The button shows the counter, then steps.
    expect("a click on the button steps once and gives it the focus", ["Step Counter: 1", "step_knapp"],
           [text_of(page, "Label1"), focused(page)])
    page.key("space", times=114)
    settle(page)
    expect("the step at counter 115 shows 211", ["Step Counter: 115", "HW_FANS: 211"],
           [text_of(page, "Label1"), text_of(page, "Label2")])
    expect("the step at counter 115 leaves fan 5 off", "lit lit empty empty lit unlit lit lit", lamps(page))
    page.key("Return", times=15)
    settle(page)
    expect("the step at counter 130 shows 129", ["Step Counter: 130", "HW_FANS: 129"],
           [text_of(page, "Label1"), text_of(page, "Label2")])
    expect("the step at counter 130 lights fans 0 and 7 only", "lit unlit empty empty unlit unlit unlit lit",
           lamps(page))
    page.key("space")
    settle(page)
    expect("Space on the focused button steps once", "Step Counter: 131", text_of(page, "Label1"))

    # ---- 1 ms
    page.key("Tab", shift=True)
    expect("Shift+Tab reaches the speed slider", "TrackBar1", focused(page))
    page.key("Home")
    page.key("Tab", shift=True)
    page.key("space")
    seen_masks, seen_counters, torn = set(), set(), 0
    for i in range(8):
        page.pump(0.05 + i * 0.043)
        sample = lamps(page)
        seen_counters.add(text_of(page, "Label1"))
        if sample in ("lit lit empty empty lit lit lit lit", "lit lit empty empty lit unlit lit lit",
                      "lit unlit empty empty unlit unlit unlit lit"):
            seen_masks.add(sample)
        else:
            torn += 1
    expect("at 1 ms every lamp sample shows a mask of the running period", 0, torn)
    expect("at 1 ms the lamps go through more than one mask", True, len(seen_masks) > 1)
    expect("at 1 ms the counter readout keeps changing", True, len(seen_counters) > 4)
    page.key("space")
    settle(page)
    stopped = (lamps(page), text_of(page, "Label1"))
    page.pump(0.3)
    expect("once the box is cleared, lamps and counter stay", stopped, (lamps(page), text_of(page, "Label1")))

    # ---- the 100 ms default, on a fresh page
    page.navigate(url)
    page.wait_for("!!document.querySelector('section.form:not([hidden])')")
    # The slider's stored position is not the timer's stored interval until it moves.
    expect("the speed slider starts at 200", 200, value_of(page, "TrackBar1"))
    page.click(*centre_of(page, "CheckBox1"))
    page.pump(1.0)
    page.key("space")
    stepped = counter(page)
    expect("at 100 ms the counter steps about ten times a second", True, stepped is not None and 5 <= stepped <= 12)

    # ---- a press held on a slider's channel pages on every 500 ms until the
    # thumb has reached the pointer, and no further once released
    expect("temp0 starts at 50", 50, value_of(page, "temp0"))
    page.press(*channel_at(page, "temp0", 90))
    page.pump(1.25)
    page.release(*channel_at(page, "temp0", 90))
    expect("a press held 1.25 s far right of the thumb pages three times", 56, value_of(page, "temp0"))
    page.pump(0.6)
    expect("released, the slider pages no more", 56, value_of(page, "temp0"))
    page.press(*channel_at(page, "temp0", 61))
    page.pump(1.7)
    page.release(*channel_at(page, "temp0", 61))
    expect("a held press stops paging once the thumb has passed the pointer", 62, value_of(page, "temp0"))
    page.press(*channel_at(page, "temp0", 10))
    x, y = channel_at(page, "temp0", 10)
    page.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y + 30, button="left")
    page.pump(1.25)
    page.release(x, y + 30)
    expect("a held press pages no more while the pointer is off the thumb's row", 60, value_of(page, "temp0"))
    expect("the presses leave the focus on the slider", "temp0", focused(page))

    # ---- a timer that cannot start: on a fresh page, whose program has no timer
    # of its own yet, every slot of the page's clock is taken.
    page.navigate(url)
    page.wait_for("!!document.querySelector('section.form:not([hidden])')")
    page.evaluate("for (let s = 0; s < Page.SLOTS; ++s) Page.slots[s] = Page.slots[s] || "
                  "{clock: 0, generation: 0, interval: 0}")
    page.click(*centre_of(page, "CheckBox1"))
    expect("the report opens", True, page.wait_for("!!document.querySelector('dialog[open]')", 3))
    expect("the report: the application's title, the text, the stop icon and one button",
           ["Simulator Varnolt - vt 2002", "Not enough timers available.", 1, 1],
           page.evaluate("(d => [d.querySelector('.caption').textContent, d.querySelector('p').textContent, "
                         "d.querySelectorAll('.stop-icon').length, d.querySelectorAll('button').length])"
                         "(document.querySelector('dialog[open]'))"))
    expect("the report's OK has the focus", "OK", page.evaluate("document.activeElement.textContent"))
    page.key("Return")
    expect("OK closes the report", False, page.evaluate("!!document.querySelector('dialog')"))
    expect("the box stays ticked and the focus returns to it", [True, "CheckBox1"],
           [page.evaluate("document.querySelector('[data-name=CheckBox1] input').checked"), focused(page)])
    page.pump(0.3)
    expect("no timer runs", "Step Counter:", text_of(page, "Label1"))
    page.evaluate("Page.slots.forEach((open, s) => { if (open && !open.clock) Page.slots[s] = null; })")
    page.key("Tab")
    page.key("Home")
    page.wait_for("document.querySelector('[data-name=Label1]').textContent !== 'Step Counter:'", 3)
    expect("a later change of the interval starts the timer", True, (counter(page) or 0) > 0)

    expect("the page reported no error", [], page.errors + [t for kind, t in page.console if kind == "error"])

    # ---- a start-up that fails: a copy of the site whose page changes the
    # layout's class in the program's memory before the program starts.
    failing = tempfile.mkdtemp()
    for name in os.listdir(site):
        shutil.copy(os.path.join(site, name), failing)
    with open(os.path.join(failing, "index.html")) as file:
        index = file.read()
    with open(os.path.join(failing, "index.html"), "w") as file:
        file.write(index.replace("var Module = {", "var Module = {" + BREAK_LAYOUT, 1))
    broken = site_server.start(failing)
    page.navigate(f"http://127.0.0.1:{broken.server_address[1]}/")
    expect("a start-up failure is reported", True, page.wait_for("!!document.querySelector('dialog[open]')", 5))
    expect("the report names the fault, under the application's title",
           ["Simulator Varnolt - vt 2002", "form description line 1: the layout is of class TFormX, not TForm1."],
           page.evaluate("(d => [d.querySelector('.caption').textContent, d.querySelector('p').textContent])"
                         "(document.querySelector('dialog[open]'))"))
    expect("the program has not ended while its report is open", "running",
           page.evaluate("document.documentElement.dataset.ended || 'running'"))
    page.key("Return")
    expect("once the report is closed the page shows that the program has ended", True,
           page.wait_for("document.documentElement.dataset.ended === 'true'", 3))
    expect("and says so, with no window shown", ["The program has ended.", 0],
           [page.evaluate("document.getElementById('status').textContent"),
            page.evaluate("document.querySelectorAll('section.form:not([hidden])').length")])
    shutil.rmtree(failing)

finish()
