#!/usr/bin/python3
"""What a screen reader learns of the running program, through AT-SPI.

Run by accessibility_test.sh inside a private session bus with the AT-SPI
registry and a virtual display, the program already started. Prints one line
per check and "N passed, N failed" last; exits non-zero on any failure.
"""
import os
import sys
import time

import pyatspi
from gi.repository import GLib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "operator"))
from atspi_reader import descendants  # noqa: E402

passes = 0
failures = 0


def expect(what, expected, actual):
    global passes, failures
    if expected == actual:
        print(f"ok: {what}")
        passes += 1
    else:
        print(f"FAILED: {what}: expected {expected!r}, saw {actual!r}")
        failures += 1


def find_program():
    for _ in range(100):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == "Simulator Varnolt - vt 2002":
                return app
        time.sleep(0.1)
    sys.exit("the program never showed up on the accessibility bus")


def by_role(app, role):
    return [node for node in descendants(app) if node.getRole() == role]


def lamp_states(app):
    """Each lamp place a screen reader finds: name -> 'on' or 'off', checked or not."""
    states = {}
    for image in by_role(app, pyatspi.ROLE_IMAGE):
        checked = image.getState().contains(pyatspi.STATE_CHECKED)
        states[image.name] = (image.description, checked)
    return states


def named(app, role, name):
    matches = [node for node in by_role(app, role) if node.name == name]
    if len(matches) != 1:
        sys.exit(f"expected one {pyatspi.Role(role)} named {name!r}, found {len(matches)}")
    return matches[0]


def act(node, action_name):
    actions = node.queryAction()
    for i in range(actions.nActions):
        if actions.getName(i) == action_name:
            actions.doAction(i)
            return
    sys.exit(f"{node.name!r} offers no action {action_name!r}")


def wait_until(condition, seconds=5.0):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.02)
    return condition()


def pump(milliseconds):
    """Lets events come in for a while."""
    GLib.timeout_add(milliseconds, lambda: pyatspi.Registry.stop() and False)
    pyatspi.Registry.start()


def main():
    app = find_program()

    # The window is a top-level window to a screen reader, which speaks its title.
    expect("the one window is a frame named by its caption", [("frame", "Simulator - Varnolt - vt 2002")],
           [(window.getRoleName(), window.name) for window in app])

    # Every control has a name of its own, taken from the window's words.
    controls = [node for node in descendants(app) if node.getState().contains(pyatspi.STATE_FOCUSABLE)]
    names = [node.name for node in controls]
    expect("the eleven controls and only they are focusable, in layout order",
           [f"Temperaturgivare {i}" for i in range(8)] + ["Kontinuerlig drift", "Hastighet:", "Stega manuellt"],
           names)
    expect("no two controls share a name", len(names), len(set(names)))
    speed = named(app, pyatspi.ROLE_SLIDER, "Hastighet:")
    expect("the speed slider is named by its label and tells its value", 200, int(speed.queryValue().currentValue))

    # The lamp places: the fitted fans only, each telling whether it is lit.
    fitted = [0, 1, 4, 5, 6, 7]
    expect("at start six unlit lamp places, none for fans 2 and 3",
           {f"Fläktar {i}": ("off", False) for i in fitted}, lamp_states(app))

    # The readouts are read as shown, right after each press.
    button = named(app, pyatspi.ROLE_PUSH_BUTTON, "Stega manuellt")
    counter = named(app, pyatspi.ROLE_LABEL, "Step Counter:")
    mask = named(app, pyatspi.ROLE_LABEL, "HW_FANS:")
    readouts = []
    for press in range(3):
        act(button, "Press")  # the button shows itself pressed for a moment, then clicks
        wait_until(lambda: counter.name != "Step Counter:" and counter.name != f"Step Counter: {press - 1}")
        readouts.append((counter.name, mask.name))
    expect("each press's readouts are read at once: the counter it stepped at, the mask it showed",
           [(f"Step Counter: {c}", "HW_FANS: 0") for c in range(3)], readouts)

    # Ticking the box computes the duties (every sensor at 50); the timer then
    # steps at 100 ms, counter 3 onward, which lights fans 0, 1, 4, 6 and 7 (211).
    box = named(app, pyatspi.ROLE_CHECK_BOX, "Kontinuerlig drift")
    act(box, "Toggle")
    lit = {f"Fläktar {i}": ("on", True) for i in [0, 1, 4, 6, 7]} | {"Fläktar 5": ("off", False)}
    expect("a tick that lights lamps switches their places on", True,
           wait_until(lambda: lamp_states(app) == lit))
    expect("the mask readout says what the lamps show", True, wait_until(lambda: mask.name == "HW_FANS: 211"))

    # At 1 ms the counter readout changes at every step, and a listener hears of
    # it at most once a frame; a single change is still heard, with the text the
    # readout shows.
    heard = []

    def listen(event):
        # Qt's bridge names the changed object; its name is read as the event comes.
        if event.source.name.startswith("Step Counter"):
            heard.append(event.source.name)

    pyatspi.Registry.registerEventListener(listen, "object:property-change:accessible-name")
    speed.queryValue().currentValue = 1
    pump(1000)
    expect("a listener hears the counter readout change while the timer runs at 1 ms", True, len(heard) > 10)
    act(box, "Toggle")
    pump(300)
    expect("clearing the box stops the timer", False, box.getState().contains(pyatspi.STATE_CHECKED))
    # After a tick the first press shows the same counter value, the second a new one.
    heard.clear()
    for _ in range(2):
        act(button, "Press")
        pump(400)
    expect("a single change is heard once, with what the readout shows", [counter.name], heard)

    print(f"{passes} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
