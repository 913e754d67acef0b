"""What the W3C WebDriver protocols share, classic (WebKitWebDriver) and BiDi
(Firefox): the key values of the keys the tests press, and the input actions
that both protocols' perform-actions commands take as they are."""

# WebDriver's key values for the keys the tests press.
KEYS = {"Tab": "\ue004", "Return": "\ue007", "space": " ", "Escape": "\ue00c", "PageUp": "\ue00e",
        "PageDown": "\ue00f", "Home": "\ue011", "End": "\ue010", "Left": "\ue012", "Up": "\ue013",
        "Right": "\ue014", "Down": "\ue015"}
SHIFT, CONTROL = "\ue008", "\ue009"


def key_actions(name, shift=False, times=1, ctrl=False):
    """The key pressed and released times over, Shift and Ctrl held around them all."""
    actions = [action for _ in range(times)
               for action in ({"type": "keyDown", "value": KEYS[name]}, {"type": "keyUp", "value": KEYS[name]})]
    for held, modifier in ((shift, SHIFT), (ctrl, CONTROL)):
        if held:
            actions = [{"type": "keyDown", "value": modifier}, *actions, {"type": "keyUp", "value": modifier}]
    return [{"type": "key", "id": "keyboard", "actions": actions}]


def pointer_actions(*steps, kind="mouse"):
    """A pointer's steps: ("move", x, y), ("down",), ("up",)."""
    actions = []
    for step in steps:
        if step[0] == "move":
            actions.append({"type": "pointerMove", "x": round(step[1]), "y": round(step[2]), "origin": "viewport"})
        else:
            actions.append({"type": "pointerDown" if step[0] == "down" else "pointerUp", "button": 0})
    return [{"type": "pointer", "id": kind, "parameters": {"pointerType": kind}, "actions": actions}]
