"""What a screen reader reads of the running Linux program, through AT-SPI: the
readouts' texts, where the focus is, a slider's value and whether the box is
ticked, for the operator's scenario on the real window. Needs the session's
accessibility bus switched on before the program starts."""

import time

import pyatspi

from accessible_names import CONTROLS, NAMES

TITLE = "Simulator Varnolt - vt 2002"


def descendants(node):
    for child in node:
        if child is None:
            continue
        yield child
        yield from descendants(child)


class AtspiReader:
    def __init__(self):
        self.app = None

    def attach(self, seconds=20):
        """Finds the program that has just started on the accessibility bus."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            for app in pyatspi.Registry.getDesktop(0):
                try:
                    if app is not None and app.name == TITLE and any(True for _ in descendants(app)):
                        self.app = app
                        return
                except Exception:  # a program that ended meanwhile, still listed  # noqa: BLE001
                    continue
            time.sleep(0.1)
        raise RuntimeError("the program never showed up on the accessibility bus")

    def _nodes(self):
        return list(descendants(self.app))

    def _named(self, role, name):
        for node in self._nodes():
            if node.getRole() == role and node.name == name:
                return node
        raise RuntimeError(f"no {pyatspi.Role(role)} named {name!r}")

    def readouts(self):
        labels = [node.name for node in self._nodes() if node.getRole() == pyatspi.ROLE_LABEL]
        counter = [text for text in labels if text.startswith("Step Counter:")]
        mask = [text for text in labels if text.startswith("HW_FANS:")]
        return (counter[0] if counter else None, mask[0] if mask else None)

    def focused(self):
        for node in self._nodes():
            if node.getState().contains(pyatspi.STATE_FOCUSED) and node.name in CONTROLS:
                return CONTROLS[node.name]
        return "nothing"

    def value(self, name):
        return int(self._named(pyatspi.ROLE_SLIDER, NAMES[name]).queryValue().currentValue)

    def checked(self, name):
        return self._named(pyatspi.ROLE_CHECK_BOX, NAMES[name]).getState().contains(pyatspi.STATE_CHECKED)
