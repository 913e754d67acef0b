"""What a screen reader reads of the running Windows program under Wine,
through MSAA: the readouts' texts, where the focus is, a slider's value and
whether the box is ticked, for the operator's scenario on the real window. The
objects are read in another process, as a screen reader reads them, by
msaa_reader.exe, which answers each request with the window's tree."""

import subprocess
import time

from accessible_names import CONTROLS, NAMES

CAPTION = "Simulator - Varnolt - vt 2002"
ROLE_STATICTEXT, ROLE_CHECKBUTTON, ROLE_SLIDER = 41, 44, 51
STATE_FOCUSED, STATE_CHECKED = 0x4, 0x10


class Seen:
    def __init__(self, line):
        depth, role, state, self.name, self.value = line.split("\t")
        self.depth, self.role, self.state = int(depth), int(role), int(state)


class MsaaReader:
    def __init__(self, wine_run, reader):
        self.process = subprocess.Popen([wine_run, reader, CAPTION], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True)

    def _tree(self):
        self.process.stdin.write("tree\n")
        self.process.stdin.flush()
        tree = []
        for line in self.process.stdout:
            line = line.rstrip("\r\n")
            if not line:
                return tree
            tree.append(Seen(line))
        raise RuntimeError("the MSAA reader ended")

    def attach(self, seconds=60):
        """Waits until the program that has just started answers with its objects."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if any(seen.role == ROLE_SLIDER for seen in self._tree()):
                return
            time.sleep(0.2)
        raise RuntimeError("the program's window never answered with its accessible objects")

    def _named(self, role, name):
        for seen in self._tree():
            if seen.role == role and seen.name == name:
                return seen
        raise RuntimeError(f"no object of role {role} named {name!r}")

    def readouts(self):
        texts = [seen.name for seen in self._tree() if seen.role == ROLE_STATICTEXT]
        counter = [text for text in texts if text.startswith("Step Counter:")]
        mask = [text for text in texts if text.startswith("HW_FANS:")]
        return (counter[0] if counter else None, mask[0] if mask else None)

    def focused(self):
        for seen in self._tree():
            if seen.state & STATE_FOCUSED and seen.name in CONTROLS:
                return CONTROLS[seen.name]
        return "nothing"

    def value(self, name):
        return int(self._named(ROLE_SLIDER, NAMES[name]).value)

    def checked(self, name):
        return bool(self._named(ROLE_CHECKBUTTON, NAMES[name]).state & STATE_CHECKED)
