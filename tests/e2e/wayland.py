#!/usr/bin/env python3
"""The program on the Wayland compositor that wayland_test.sh started: its
start state, a step from the button and the controller running from the box,
read and worked through AT-SPI, and a screenshot of the compositor's screen
that shows every fitted fan's lamp. (A headless compositor has no seat: no
window of it is active, and no control has the keyboard's focus.)
    wayland.py PROGRAM SOURCE_DIR SCREENSHOT"""

import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "operator"))
sys.path.insert(0, os.path.join(HERE, "..", "web"))
import pyatspi  # noqa: E402
from atspi_reader import AtspiReader  # noqa: E402
from browser import decode_png  # noqa: E402
from checks import expect, finish  # noqa: E402
from lamps import LAMP_SIZE, Lamps  # noqa: E402
from accessible_names import NAMES  # noqa: E402

program, source_dir, screenshot = sys.argv[1:4]


def act(reader, role, name, action):
    """Does the accessible action of that name on the control, as a screen reader's user does."""
    node = reader._named(role, NAMES[name])
    actions = node.queryAction()
    for i in range(actions.nActions):
        if actions.getName(i) == action:
            actions.doAction(i)
            time.sleep(0.3)
            return
    raise RuntimeError(f"{name} has no action {action}")


def screen():
    """The compositor's screen as rows of 0xRRGGBB, taken by its screenshooter."""
    folder = tempfile.mkdtemp()
    subprocess.run(["weston-screenshooter"], cwd=folder, check=True, timeout=30)
    shot = glob.glob(os.path.join(folder, "*.png"))[0]
    shutil.copy(shot, screenshot)
    image = decode_png(open(shot, "rb").read())
    shutil.rmtree(folder)
    return image


def near(a, b):
    """Whether two colours differ by at most one step in each channel: the compositor's screenshot gives
    some channels one lower (0xFE for 0xFF, 0x7F for 0x80)."""
    return all(abs((a >> shift & 0xFF) - (b >> shift & 0xFF)) <= 1 for shift in (16, 8, 0))


def lamps_seen(image, reader):
    """The state of each place on the screen that shows a lamp, lit or unlit, found by the unlit lamp's
    middle pixel."""
    rows, _ = reader.off
    middle = LAMP_SIZE // 2
    found = []
    for y in range(middle, image.height - LAMP_SIZE):
        for x in range(middle, image.width - LAMP_SIZE):
            if not near(image.pixel(x, y), rows[middle][middle]):
                continue
            left, top = x - middle, y - middle
            background = image.pixel(left + LAMP_SIZE - 1, top + LAMP_SIZE - 1)
            seen = [image.pixel(left + i, top + j) for j in range(LAMP_SIZE) for i in range(LAMP_SIZE)]
            for state, layers in (("lit", (reader.off, reader.on)), ("unlit", (reader.off,))):
                if all(map(near, seen, reader.composite(background, layers))):
                    found.append(state)
    return sorted(found)


process = subprocess.Popen([program], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
try:
    reader = AtspiReader()
    reader.attach()
    time.sleep(0.5)
    expect("the window opens with empty readouts", ("Step Counter:", "HW_FANS:"), reader.readouts())
    expect("the speed slider stands at 200", 200, reader.value("TrackBar1"))
    expect("every fitted fan's lamp is shown, unlit", ["unlit"] * 6, lamps_seen(screen(), Lamps(
        os.path.join(source_dir, "resources"))))

    act(reader, pyatspi.ROLE_PUSH_BUTTON, "step_knapp", "Press")
    expect("the button steps once, with nothing on yet", ("Step Counter: 0", "HW_FANS: 0"), reader.readouts())

    act(reader, pyatspi.ROLE_CHECK_BOX, "CheckBox1", "Toggle")
    expect("the box is ticked", True, reader.checked("CheckBox1"))
    time.sleep(2)
    counter = reader.readouts()[0]
    act(reader, pyatspi.ROLE_CHECK_BOX, "CheckBox1", "Toggle")
    stepped = int(counter.split(":")[1]) if counter and counter.split(":")[1].strip() else -1
    expect("the controller runs from the box: the counter went on", True, stepped >= 3)
    expect("the program still runs", None, process.poll())
finally:
    process.terminate()
    process.wait(timeout=20)
finish()
