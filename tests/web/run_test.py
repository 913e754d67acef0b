"""Runs one of the layer's test programs in headless Chromium and serves its
driver's requests: keys, clicks, drags, wheel turns and screenshots, sent over
the DevTools protocol. The program's settings (the VARNOLT_ variables) go with
it as its environment. Prints the program's output; exits with its exit code.
    run_test.py FOLDER PROGRAM [ARGUMENT...]"""

import json
import os
import sys
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
import site_server  # noqa: E402

folder, program, arguments = sys.argv[1], sys.argv[2], sys.argv[3:]
TIME_LIMIT = 900


def serve(page, request):
    if request["do"] == "key":
        page.key(request["key"], shift=request["shift"], ctrl=request["ctrl"], alt=request["alt"])
        return ""
    if request["do"] == "hold key":
        page.hold_key(request["key"], request["repeats"])
        return ""
    if request["do"] == "click":
        page.click(request["x"], request["y"])
        return ""
    if request["do"] == "hold":
        page.press(request["x"], request["y"])
        page.pump(request["milliseconds"] / 1000)
        page.release(request["x"], request["y"])
        return ""
    if request["do"] == "drag":
        page.press(*request["from"])
        page.move_held(*request["to"])
        page.release(*request["to"])
        return ""
    if request["do"] == "wheel":
        # In pixels, 120 a notch as the browsers send one; away from the operator scrolls up.
        for _ in range(request["events"]):
            page.wheel(request["x"], request["y"], -request["parts"])
        return ""
    if request["do"] == "grab":
        image = page.screenshot((request["x"], request["y"], request["width"], request["height"]))
        return "".join(f"{pixel:06x}" for pixel in image.pixels)
    if request["do"] == "paint over":
        page.paint_over((request["x"], request["y"], request["width"], request["height"]), request["colour"])
        return ""
    if request["do"] == "accessible":
        return "".join(f"{role}\t{name}\t{state}\n" for role, name, state in accessible(page, request["element"]))
    raise browser.PageError(f"unknown request {request}")


ROLES = {"group": "group", "slider": "slider", "checkbox": "check box", "button": "button", "image": "image"}
# What holds a text of its own: a text in it is its name, not a member.
CONTROLS = {"slider", "checkbox", "button", "image"}


def name_and_state(name, role):
    """A lamp place's name and its state, which the page gives after a comma."""
    if role != "image":
        return name, ""
    place, _, state = name.rpartition(", ")
    return (place, state) if place else (name, "")


def accessible(page, element):
    """The members of a form's element in the browser's accessibility tree, in
    order: (role, name, state). A text is a member (a readout) where it stands
    in a group and is not the group's caption."""
    node_object = page.call("Runtime.evaluate", expression=f"Page.elements[{element}].node")["result"]["objectId"]
    dom_node = page.call("DOM.describeNode", objectId=node_object)["node"]["backendNodeId"]
    nodes = {node["nodeId"]: node for node in page.call("Accessibility.getFullAXTree")["nodes"]}
    found = []

    def value(node, field):
        return str(node.get(field, {}).get("value", "")).strip()

    def walk(node, group):
        role = value(node, "role")
        if not node.get("ignored"):
            if role in ROLES:
                found.append((ROLES[role], *name_and_state(value(node, "name"), role)))
                if role == "group":
                    group = value(node, "name")
                elif role in CONTROLS:
                    return
            elif role == "LabelText":
                group = None  # a check box's caption: its name, not a member
            elif role == "StaticText":
                if group is not None and value(node, "name") != group:
                    found.append(("text", value(node, "name"), ""))
                return
        for child in node.get("childIds", []):
            if child in nodes:
                walk(nodes[child], group)

    for node in nodes.values():
        if node.get("backendDOMNodeId") == dom_node:
            walk(node, None)
            break
    return found


server = site_server.start(folder)
# The program's own settings (VARNOLT_...) reach it as its environment.
settings = [("env", f"{name}={value}") for name, value in os.environ.items() if name.startswith("VARNOLT_")]
query = urllib.parse.urlencode([("program", program)] + [("arg", a) for a in arguments] + settings)
exit_code = None
with browser.Browser(width=1024, height=768) as page:
    for name in ("varnoltDriver", "varnoltOutput", "varnoltExit"):
        page.call("Runtime.addBinding", name=name)
    page.call("Page.navigate", url=f"http://127.0.0.1:{server.server_address[1]}/test_page.html?{query}")
    deadline = time.monotonic() + TIME_LIMIT
    while exit_code is None:
        if time.monotonic() > deadline:
            print(f"run_test: {program} did not end within {TIME_LIMIT} s")
            exit_code = 1
            break
        if not page.events:
            page.receive(1.0)
        while page.events and exit_code is None:
            event = page.events.pop(0)
            method = event.get("method")
            if method == "Runtime.exceptionThrown":
                print(f"run_test: the page threw: {page.errors[-1]}")
                exit_code = 1
            elif method == "Runtime.bindingCalled":
                name, payload = event["params"]["name"], event["params"]["payload"]
                if name == "varnoltOutput":
                    print(payload, flush=True)
                elif name == "varnoltExit":
                    exit_code = int(payload)
                else:
                    reply = serve(page, json.loads(payload))
                    # Keys that wait for the program's answer to an earlier one go on
                    # once it comes: the driver returns once they have gone, as a
                    # platform's queue holds every key typed before the driver returns.
                    page.wait_for("!Page.holding && !Page.held.length", 10)
                    page.evaluate(f"Driver.replied({json.dumps(reply)})")
sys.exit(exit_code)
