"""The real page, served as scripts/serve serves it, used in headless Chromium as
an operator uses it: the operator's scenario (tests/operator) that every
platform's program goes through, with keys and clicks through the DevTools
protocol, the lamps read from the screen's pixels against the committed
bitmaps and the readouts read from the page; then what only the page has.
    operator_test.py SITE_FOLDER RESOURCES_FOLDER"""

import json
import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "operator"))
import browser  # noqa: E402
from checks import expect, finish  # noqa: E402
from lamps import Lamps  # noqa: E402
import scenario  # noqa: E402
from page_program import PageProgram, centre_of, focused, settle, text_of, value_of  # noqa: E402
import site_server  # noqa: E402

site, resources = sys.argv[1], sys.argv[2]


LAMPS = Lamps(resources)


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
    """Each lamp place's name and state, which the page gives after a comma, as
    no description."""
    settle(page)
    return sorted((*name.rsplit(", ", 1), description) for role, name, description in accessible(page)
                  if role == "image")


# Each label's width, which the program's worker gave it from its text, and
# the width the page measures for the same text in the label's own font.
LABEL_WIDTHS = """Array.from(document.querySelectorAll('.label')).map(label => {
    const context = document.createElement('canvas').getContext('2d');
    context.font = getComputedStyle(label).font;
    let width = 0;
    for (const character of label.textContent) width += Math.round(context.measureText(character).width);
    return [label.textContent, parseInt(label.style.width), width]; })"""


# From now on, the page's inputs to the program are also listed in Page.sent,
# which starts empty.
WATCH_SENT = """(() => {
    Page.unwatchedSend = Page.unwatchedSend || Page.send;
    Page.sent = [];
    Page.send = (what, ...rest) => { Page.sent.push(what); Page.unwatchedSend(what, ...rest); };
})()"""


def label_widths_differ(page):
    """The labels whose width is not that of their text as the page measures it."""
    settle(page)
    return [label for label in page.evaluate(LABEL_WIDTHS) if label[1] != label[2]]


def counter(page):
    words = text_of(page, "Label1").split()
    return int(words[-1]) if words[-1].isdigit() else None


server = site_server.start(site)
url = f"http://127.0.0.1:{server.server_address[1]}/"

with browser.Browser() as page:
    page.navigate(url)
    expect("the window is shown", True, page.wait_for("!!document.querySelector('section.form:not([hidden])')"))
    settle(page)

    # ---- what only the page shows at the start
    expect("the page's title is the window's caption", "Simulator - Varnolt - vt 2002", page.evaluate("document.title"))
    expect("the window has its outer size", [631, 347],
           page.evaluate("(r => [r.width, r.height])(document.querySelector('section.form').getBoundingClientRect())"))
    expect("the page is isolated across origins", True, page.evaluate("crossOriginIsolated"))
    expect("every group box shows its caption over its frame", [True] * 4,
           page.evaluate("Array.from(document.querySelectorAll('.group')).map(g => { const c = "
                         "g.querySelector('.legend').getBoundingClientRect(), b = g.getBoundingClientRect(); "
                         "return c.width > 40 && c.height >= 13 && c.left > b.left && c.right < b.right; })"))
    expect("a screen reader finds the controls by their names",
           sorted([("slider", f"Temperaturgivare {i}", "") for i in range(8)] +
                  [("checkbox", "Kontinuerlig drift", ""), ("slider", "Hastighet:", ""),
                   ("button", "Stega manuellt", "")]),
           sorted(node for node in accessible(page) if node[0] != "image"))
    expect("and the six lamp places that show, each off",
           [(f"Fläktar {i}", "off", "") for i in (0, 1, 4, 5, 6, 7)], lamps_heard(page))

    expect("the program measures the labels' texts as wide as the page does", [], label_widths_differ(page))

    # ---- the operator's scenario, as on every platform
    scenario.run(PageProgram(page, url, LAMPS), expect)
    expect("and the readouts' texts after the run too", [], label_widths_differ(page))
    expect("the isolated page's clock blocks in Atomics.wait", "wait",
           page.evaluate("document.documentElement.dataset.timer"))
    expect("a screen reader hears the lit lamps on", [(f"Fläktar {i}", "on", "") for i in (0, 1, 4, 5, 6, 7)],
           lamps_heard(page))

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

    # ---- the wheel as a mouse, a line-scrolling device or a page-scrolling one
    # reports it: a notch is 120 pixels, three lines or one page, and a part
    # of it waits for the rest
    def turned(name, *deltas):
        """The slider's value after wheel events of (deltaY, deltaMode)."""
        for delta_y, mode in deltas:
            page.evaluate(f"document.querySelector('[data-name={name}] input').dispatchEvent(new WheelEvent("
                          f"'wheel', {{deltaY: {delta_y}, deltaMode: {mode}, bubbles: true, cancelable: true}}))")
        return value_of(page, name)

    before = value_of(page, "temp1")
    notch = turned("temp1", (-120, 0)) - before
    expect("a wheel notch in pixels moves temp1", True, notch != 0)
    for what, deltas in (("three lines", [(-3, 1)]), ("one page", [(-1, 2)]),
                         ("a line and a half twice", [(-1.5, 1), (-1.5, 1)])):
        start = value_of(page, "temp1")
        expect(f"a notch reported as {what} moves it as one in pixels", start + notch, turned("temp1", *deltas))
    start = value_of(page, "temp1")
    expect("half a notch in lines moves it not yet", start, turned("temp1", (-1.5, 1)))

    # ---- a timer that cannot start: on a fresh page, whose program has no timer
    # of its own yet, every slot of the page's clock is taken.
    page.navigate(url)
    page.wait_for("!!document.querySelector('section.form:not([hidden])')")
    page.worker_evaluate("for (let s = 0; s < Program.SLOTS; ++s) Program.slots[s] = Program.slots[s] || "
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
    page.worker_evaluate("Program.slots.forEach((open, s) => { if (open && !open.clock) Program.slots[s] = null; })")
    page.key("Tab")
    page.key("Home")
    page.wait_for("document.querySelector('[data-name=Label1]').textContent !== 'Step Counter:'", 3)
    expect("a later change of the interval starts the timer", True, (counter(page) or 0) > 0)

    # ---- a tab hidden behind another: the program runs on, and its page is
    # sent nothing to show until it shows again
    front = page.call("Target.createTarget", url="about:blank", background=False)["targetId"]
    expect("the tab behind another is hidden", "hidden", page.evaluate("document.visibilityState"))
    readout = "document.querySelector('[data-name=Label1]').textContent"
    page.pump(0.2)
    shown, heard, ticks = page.evaluate(readout), page.evaluate("Page.ticks"), page.worker_evaluate("Program.ticks")
    page.pump(0.5)
    expect("hidden, the program's clock ticks on", True, page.worker_evaluate("Program.ticks") > ticks)
    expect("and the page hears nothing more of it and shows what it showed", [heard, shown],
           [page.evaluate("Page.ticks"), page.evaluate(readout)])
    page.call("Target.closeTarget", targetId=front)
    page.call("Target.activateTarget", targetId=page.target)
    expect("shown again, the page shows the program's readouts again", True,
           page.wait_for(f"{readout} !== {json.dumps(shown)}", 3))

    # ---- while the running program's readouts come every PAGE_FRAME_MILLISECONDS,
    # a key's change goes in with the first frame after the program's answer,
    # not with the next of those
    page.evaluate("""window.keyShown = new Promise(done => {
        const receive = Page.receive, frame = Page.frame, operate = Page.operate;
        const slider = document.activeElement, before = slider.value;
        let serial = 0, answered = false;
        Page.operate = (...input) => serial = operate(...input);
        Page.receive = message => { receive(message); answered = answered || (serial && message.answer >= serial); };
        Page.frame = time => {
            frame(time);
            if (!answered) return;
            Object.assign(Page, {receive: receive, frame: frame, operate: operate});
            done(slider.value !== before);
        };
        setTimeout(() => done('no answer within 10 s'), 10000);
    })""")
    focused_before = focused(page)
    page.key("Right")
    expect("a key on the running program's slider shows in the first frame after its answer", [True, focused_before],
           [page.evaluate("keyShown", True), focused(page)])

    # ---- what the program sends by itself reaches the page unasked: read here
    # without settle(), whose Page.sync() would ask the program for it
    readout = "document.querySelector('[data-name=Label1]').textContent"
    first = page.evaluate(readout)
    expect("unasked, the readout of the timer running at 1 ms changes on the page", True,
           page.wait_for(f"{readout} !== {json.dumps(first)}", 5))
    page.evaluate("document.querySelector('[data-name=TrackBar1] input').focus()")
    page.key("End")
    page.key("Left")  # 499 ms: no tick sends what is due with it
    settle(page)
    first = page.evaluate(readout)
    expect("unasked, the readout of the timer running at 499 ms changes on the page", True,
           page.wait_for(f"{readout} !== {json.dumps(first)}", 5))
    page.click(*centre_of(page, "CheckBox1"))
    expect("the box stops the timer", False,
           page.evaluate("document.querySelector('[data-name=CheckBox1] input').checked"))
    settle(page)
    stopped = page.evaluate(readout)  # the count of the next step, which the button shows first
    count = int(stopped.split(":")[1])
    page.click(*centre_of(page, "step_knapp"))
    page.click(*centre_of(page, "step_knapp"))
    expect("unasked, the caption the button's handler changed reaches the page", True,
           page.wait_for(f"{readout} === 'Step Counter: {count + 1}'", 5))

    # ---- two keys typed at once, the second before the program has answered
    # the first: it goes where the first left the focus, on each kind of control
    for start, goes_to, moved, what in (("temp0", "temp0", 2, "a slider moves twice"),
                                        ("CheckBox1", "TrackBar1", 1, "the box's Right moves the focus first"),
                                        ("step_knapp", "TrackBar1", 0,
                                         "the button's Right wraps to the box, whose Right goes on")):
        page.evaluate(f"(e => (e.matches('button') ? e : e.querySelector('input')).focus())"
                      f"(document.querySelector('[data-name={start}]'))")
        settle(page)
        before = value_of(page, goes_to) if moved else None
        page.key("Right", times=2)
        expect(f"two Rights at once from {start}: {what}", [goes_to, moved],
               [focused(page), value_of(page, goes_to) - before if moved else 0])

    # ---- a click that comes while typed keys wait for the program's answer
    # goes after them: Tab to the slider, Right, then the button
    page.evaluate("document.querySelector('[data-name=temp2] input').focus()")
    settle(page)
    before = value_of(page, "temp3")
    page.evaluate(WATCH_SENT)
    page.evaluate("""(() => {
        const type = key => document.activeElement.dispatchEvent(
            new KeyboardEvent('keydown', {key: key, bubbles: true, cancelable: true}));
        type('Tab');
        type('ArrowRight');
        document.querySelector('[data-name=step_knapp]').click();
    })()""")
    settle(page)
    expect("keys typed then a click at once reach the program in their order",
           ["Key", "Key", "Clicked", "Now"],  # the Tab, the Right; the page's word of where the focus went aside
           [what for what in page.evaluate("Page.sent") if what != "Focused"])
    expect("the Right went to the slider the Tab reached", [1, "temp3"],
           [value_of(page, "temp3") - before, focused(page)])

    # ---- a Space held while the keys wait: one toggle for the press and its repeats
    page.evaluate("document.querySelector('[data-name=temp7] input').focus()")
    settle(page)
    page.evaluate(WATCH_SENT)
    page.evaluate("""(() => {
        const type = (key, repeat) => document.activeElement.dispatchEvent(
            new KeyboardEvent('keydown', {key: key, repeat: repeat, bubbles: true, cancelable: true}));
        type('Tab', false);
        type(' ', false);
        for (let repeat = 0; repeat < 3; ++repeat) type(' ', true);
    })()""")
    settle(page)
    expect("a Space held while the Tab's answer is awaited toggles nothing until it is let go",
           ["CheckBox1", 0], [focused(page), page.evaluate("Page.sent").count("Toggled")])
    page.evaluate("""document.activeElement.dispatchEvent(
        new KeyboardEvent('keyup', {key: ' ', bubbles: true, cancelable: true}))""")
    settle(page)
    expect("and then toggles the box it reached once", 1, page.evaluate("Page.sent").count("Toggled"))

    expect("the page reported no error", [], page.errors + [t for kind, t in page.console if kind == "error"])

    # ---- a start-up that fails: a copy of the site whose program has "TFormX"
    # for "TForm1" in its layout's first line.
    failing = tempfile.mkdtemp()
    for name in os.listdir(site):
        shutil.copy(os.path.join(site, name), failing)
    with open(os.path.join(failing, "varnolt.wasm"), "rb") as file:
        program = file.read()
    expect("the program holds its layout as text", 1, program.count(b"object Form1: TForm1"))
    with open(os.path.join(failing, "varnolt.wasm"), "wb") as file:
        file.write(program.replace(b"object Form1: TForm1", b"object Form1: TFormX"))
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
