"""The places of the window's controls, read from the stored layout: each
named control's left, top, width and height in the form's client area."""

import re


def places(form_path):
    found = {}
    # The open objects, the form first: name, the origin of the area its own
    # bounds are in, and its bounds as read so far.
    stack = []
    for line in open(form_path, encoding="utf-8"):
        words = line.split()
        if not words:
            continue
        if words[0] == "object":
            if len(stack) <= 1:
                origin = (0, 0)  # the form's bounds are on the screen; its children's in its client area
            else:
                _, (x, y), bounds = stack[-1]
                origin = (x + bounds.get("Left", 0), y + bounds.get("Top", 0))
            stack.append((words[1].rstrip(":"), origin, {}))
        elif words[0] == "end":
            name, (x, y), bounds = stack.pop()
            if stack and "Left" in bounds:
                found[name] = (x + bounds["Left"], y + bounds["Top"], bounds.get("Width", 0), bounds.get("Height", 0))
        elif stack and len(words) >= 3 and re.fullmatch(r"Left|Top|Width|Height", words[0]) and words[1] == "=":
            stack[-1][2][words[0]] = int(words[2])
    return found
