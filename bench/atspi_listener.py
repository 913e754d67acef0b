#!/usr/bin/python3
"""A listening screen reader, for the window benchmark: registers for the changes
a screen reader follows (text, name, state, bounds, children) on the session's
accessibility bus, counts the events that arrive for SECONDS and prints the count.

atspi_listener.py SECONDS
"""
import sys

import pyatspi
from gi.repository import GLib

EVENTS = ("object:text-changed", "object:property-change:accessible-name", "object:state-changed",
          "object:bounds-changed", "object:children-changed")


def main():
    seconds = float(sys.argv[1])
    count = 0

    def heard(_event):
        nonlocal count
        count += 1

    for event in EVENTS:
        pyatspi.Registry.registerEventListener(heard, event)
    # Ready: the caller starts its clock when this line comes.
    print("listening", flush=True)
    GLib.timeout_add(int(seconds * 1000), lambda: pyatspi.Registry.stop() and False)
    pyatspi.Registry.start()
    print(count, flush=True)


if __name__ == "__main__":
    main()
