"""Headless Chromium driven over the DevTools protocol: pages opened at a pinned
viewport, real key and mouse input through Input.dispatch*, screenshots as
pixels, expressions evaluated in the page, and the CPU time of all of the
browser's processes."""

import base64
import glob
import json
import os
import shutil
import struct
import subprocess
import tempfile
import time
import urllib.request
import zlib

import websocket

CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"

# The keys the tests press: DOM key, code and Windows virtual-key code.
KEYS = {
    "Tab": ("Tab", "Tab", 9), "Return": ("Enter", "Enter", 13), "space": (" ", "Space", 32),
    "Escape": ("Escape", "Escape", 27),
    "PageUp": ("PageUp", "PageUp", 33), "PageDown": ("PageDown", "PageDown", 34),
    "End": ("End", "End", 35), "Home": ("Home", "Home", 36),
    "Left": ("ArrowLeft", "ArrowLeft", 37), "Up": ("ArrowUp", "ArrowUp", 38),
    "Right": ("ArrowRight", "ArrowRight", 39), "Down": ("ArrowDown", "ArrowDown", 40),
}
# The DevTools protocol's bits of the keys held with a key.
ALT, CTRL, SHIFT = 1, 2, 8


class PageError(Exception):
    pass


class BrowserProcess:
    """A browser process started on a profile of its own (self.process,
    self.profile): used in a with block, which ends the browser through
    close(), as each driver ends its session. Its driver gives evaluate and
    pump, which the waits here are made of."""

    def end_process(self):
        """Ends the browser, killing it if it does not end, and removes its profile."""
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
        shutil.rmtree(self.profile, ignore_errors=True)

    def cpu_seconds(self):
        """User and system time of every process of the browser, so far."""
        ticks = os.sysconf("SC_CLK_TCK")
        total = 0
        for pid in self.process_tree():
            try:
                with open(f"/proc/{pid}/stat") as file:
                    fields = file.read().rsplit(")", 1)[1].split()
                total += int(fields[11]) + int(fields[12])
            except (FileNotFoundError, ProcessLookupError):
                pass
        return total / ticks

    def cpu_seconds_by_thread(self):
        """User and system time of the browser's live threads so far, summed by
        the thread's name over its processes."""
        ticks = os.sysconf("SC_CLK_TCK")
        by_name = {}
        for pid in self.process_tree():
            for stat in glob.glob(f"/proc/{pid}/task/[0-9]*/stat"):
                try:
                    with open(stat) as file:
                        text = file.read()
                except (FileNotFoundError, ProcessLookupError):
                    continue
                name = text[text.index("(") + 1:text.rindex(")")]
                fields = text.rsplit(")", 1)[1].split()
                by_name[name] = by_name.get(name, 0) + (int(fields[11]) + int(fields[12])) / ticks
        return by_name

    def process_tree(self):
        children = {}
        for stat in glob.glob("/proc/[0-9]*/stat"):
            try:
                with open(stat) as file:
                    fields = file.read().rsplit(")", 1)[1].split()
            except (FileNotFoundError, ProcessLookupError):
                continue
            children.setdefault(int(fields[1]), []).append(int(stat.split("/")[2]))
        tree, todo = [], [self.process.pid]
        while todo:
            pid = todo.pop()
            tree.append(pid)
            todo.extend(children.get(pid, []))
        return tree

    def wait_for(self, expression, seconds=10):
        """Whether the expression comes true in the page within that long."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.evaluate(f"!!({expression})"):
                return True
            self.pump(0.02)
        return False

    def wait_through_reloads(self, expression, seconds=20):
        """wait_for, across reloads of the page meanwhile, during which the
        expression has no page to be evaluated in."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            try:
                if self.evaluate(f"!!({expression})"):
                    return True
            except PageError:
                pass
            self.pump(0.05)
        return False

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()


class Browser(BrowserProcess):
    def __init__(self, width=800, height=480, extra_arguments=(), headless=True):
        """headless=False opens a window on the display, where the platform's
        accessibility bus reaches the page."""
        self.profile = tempfile.mkdtemp(prefix="varnolt-chromium-")
        self.process = subprocess.Popen(
            [CHROMIUM, *(["--headless=new"] if headless else []), "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--no-default-browser-check", "--disable-extensions", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--mute-audio", "--hide-scrollbars",
             "--remote-debugging-port=0", f"--user-data-dir={self.profile}", *extra_arguments, "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        self.port = self._debugging_port()
        pages = []
        deadline = time.monotonic() + 20
        while not pages and time.monotonic() < deadline:
            with urllib.request.urlopen(f"http://127.0.0.1:{self.port}/json/list") as answer:
                pages = [t for t in json.load(answer) if t["type"] == "page"]
            time.sleep(0.05)
        self.viewport = (width, height)
        self.next_id = 0
        self.events = []
        self.console = []
        self.errors = []
        self._attach(pages[0])

    def _attach(self, target):
        self.target = target["id"]
        self.socket = websocket.create_connection(target["webSocketDebuggerUrl"], timeout=60, suppress_origin=True)
        self.call("Runtime.enable")
        self.call("Page.enable")
        # The page's workers, each in a session of its own as it starts. Asked
        # again later, Chromium would attach a worker of the page before too,
        # one that the page has left but that has not ended yet.
        self.call("Target.setAutoAttach", autoAttach=True, waitForDebuggerOnStart=False, flatten=True)
        self.call("Emulation.setDeviceMetricsOverride", width=self.viewport[0], height=self.viewport[1],
                  deviceScaleFactor=1, mobile=False)

    def new_tab(self):
        """Closes the tab and goes on in a new one, blank: what the page opens
        next is a visit of its own, with nothing of the last one still open."""
        request = urllib.request.Request(f"http://127.0.0.1:{self.port}/json/new?about:blank", method="PUT")
        with urllib.request.urlopen(request) as answer:
            target = json.load(answer)
        self.socket.close()
        with urllib.request.urlopen(f"http://127.0.0.1:{self.port}/json/close/{self.target}"):
            pass
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and self.target in self._targets():
            time.sleep(0.05)
        self.events.clear()
        self._attach(target)

    def _targets(self):
        with urllib.request.urlopen(f"http://127.0.0.1:{self.port}/json/list") as answer:
            return [t["id"] for t in json.load(answer)]

    def _debugging_port(self):
        path = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            if os.path.exists(path):
                with open(path) as file:
                    lines = file.read().split()
                if lines:
                    return int(lines[0])
            time.sleep(0.05)
        raise PageError("Chromium did not open its debugging port")

    def close(self):
        try:
            self.socket.close()
        finally:
            self.end_process()

    # ---- the protocol

    def _event(self, message):
        method = message.get("method")
        params = message.get("params", {})
        if method == "Runtime.consoleAPICalled":
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in params.get("args", []))
            self.console.append((params.get("type"), text))
        elif method == "Runtime.exceptionThrown":
            details = params["exceptionDetails"]
            self.errors.append(details.get("exception", {}).get("description", details.get("text")))
        self.events.append(message)

    def call(self, method, session=None, **params):
        """The result of a command to the page, or to the session of another
        target (a worker of the page's) that it attached."""
        self.next_id += 1
        wanted = self.next_id
        command = {"id": wanted, "method": method, "params": params}
        if session:
            command["sessionId"] = session
        self.socket.send(json.dumps(command))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == wanted and message.get("sessionId") == session:
                if "error" in message:
                    raise PageError(f"{method}: {message['error']}")
                return message.get("result", {})
            self._event(message)

    def receive(self, seconds):
        """Takes in the page's next event, if one comes within that long."""
        self.socket.settimeout(seconds)
        try:
            self._event(json.loads(self.socket.recv()))
        except websocket.WebSocketTimeoutException:
            pass
        finally:
            self.socket.settimeout(60)

    def pump(self, seconds):
        """Lets the page run that long, taking in its events meanwhile."""
        deadline = time.monotonic() + seconds
        while (left := deadline - time.monotonic()) > 0:
            self.receive(left)

    def evaluate(self, expression, await_promise=False):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=await_promise)
        if "exceptionDetails" in result:
            raise PageError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def worker_evaluate(self, expression, seconds=10):
        """The value of expression in the dedicated worker the page's program
        runs in, once the worker is there."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            attached = [e["params"] for e in self.events if e.get("method") == "Target.attachedToTarget"
                        and e["params"]["targetInfo"]["type"] == "worker"]
            gone = {e["params"]["sessionId"] for e in self.events if e.get("method") == "Target.detachedFromTarget"}
            live = [a["sessionId"] for a in attached if a["sessionId"] not in gone]
            if live:
                result = self.call("Runtime.evaluate", session=live[-1], expression=expression, returnByValue=True)
                if "exceptionDetails" in result:
                    raise PageError(f"{expression}: {result['exceptionDetails']}")
                return result["result"].get("value")
            self.pump(0.05)
        raise PageError("the page has no worker")

    def navigate(self, url):
        self.events.clear()
        self.call("Page.navigate", url=url)
        self._wait_for_load(url)

    def reload(self):
        """Reloads the page as the Reload button does; returns at once."""
        self.call("Page.reload")

    def back(self):
        """Goes one page back in the tab's history, as the Back button does; returns at once."""
        history = self.call("Page.getNavigationHistory")
        self.call("Page.navigateToHistoryEntry", entryId=history["entries"][history["currentIndex"] - 1]["id"])

    def forced_reload(self):
        """Reloads the page as Shift+Reload does, past every cache and the
        service worker."""
        self.events.clear()
        self.call("Page.reload", ignoreCache=True)
        self._wait_for_load("the reloaded page")

    def _wait_for_load(self, what):
        deadline = time.monotonic() + 30
        while not any(e.get("method") == "Page.loadEventFired" for e in self.events):
            if time.monotonic() > deadline:
                raise PageError(f"{what} did not load")
            self.pump(0.05)

    # ---- input, as the platform delivers it

    def key(self, name, shift=False, times=1, ctrl=False, alt=False):
        key, code, virtual = KEYS[name]
        modifiers = (SHIFT if shift else 0) | (CTRL if ctrl else 0) | (ALT if alt else 0)
        for _ in range(times):
            down = {"type": "keyDown", "key": key, "code": code, "windowsVirtualKeyCode": virtual,
                    "nativeVirtualKeyCode": virtual, "modifiers": modifiers}
            if key in (" ", "Enter"):
                down["text"] = down["unmodifiedText"] = " " if key == " " else "\r"
            self.call("Input.dispatchKeyEvent", **down)
            self.call("Input.dispatchKeyEvent", type="keyUp", key=key, code=code, windowsVirtualKeyCode=virtual,
                      nativeVirtualKeyCode=virtual, modifiers=modifiers)

    def hold_key(self, name, repeats):
        """The key held down: its press, so many repeats of it as the keyboard sends them, its release."""
        key, code, virtual = KEYS[name]
        for sent in range(repeats + 1):
            down = {"type": "keyDown", "key": key, "code": code, "windowsVirtualKeyCode": virtual,
                    "nativeVirtualKeyCode": virtual, "autoRepeat": sent > 0}
            if key in (" ", "Enter"):
                down["text"] = down["unmodifiedText"] = " " if key == " " else "\r"
            self.call("Input.dispatchKeyEvent", **down)
        self.call("Input.dispatchKeyEvent", type="keyUp", key=key, code=code, windowsVirtualKeyCode=virtual,
                  nativeVirtualKeyCode=virtual)

    def click(self, x, y):
        self.press(x, y)
        self.release(x, y)

    def press(self, x, y):
        """The left button goes down there, and stays down until release."""
        self.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)
        self.call("Input.dispatchMouseEvent", type="mousePressed", x=x, y=y, button="left", clickCount=1)

    def move_held(self, x, y):
        """The pointer moves there with the left button held."""
        self.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y, button="left", buttons=1)

    def release(self, x, y):
        self.call("Input.dispatchMouseEvent", type="mouseReleased", x=x, y=y, button="left", clickCount=1)

    def touch(self, *points):
        """A finger put down at the first point, moved through the others and lifted."""
        (x, y), *rest = points
        self.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
        for x, y in rest:
            self.call("Input.dispatchTouchEvent", type="touchMove", touchPoints=[{"x": x, "y": y}])
        self.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def wheel(self, x, y, delta_y):
        self.call("Input.dispatchMouseEvent", type="mouseWheel", x=x, y=y, deltaX=0, deltaY=delta_y)

    # ---- the screen

    def screenshot(self, clip=None):
        """The page's pixels, or those of the clip (x, y, width, height), as an Image."""
        params = {"format": "png"}
        if clip:
            params["clip"] = dict(zip(("x", "y", "width", "height"), clip), scale=1)
        data = self.call("Page.captureScreenshot", **params)["data"]
        return decode_png(base64.b64decode(data))

    def paint_over(self, area, colour):
        """Lays an element of one colour (0xRRGGBB) over the area (x, y, width,
        height) for two of the page's frames, the first of them painted with it,
        and takes it away."""
        x, y, width, height = area
        self.call("Runtime.evaluate", awaitPromise=True, expression=f"""new Promise(done => {{
            const cover = document.createElement("div");
            cover.style.cssText = "position: fixed; z-index: 2147483647; left: {x}px; top: {y}px;"
                + "width: {width}px; height: {height}px; background: #{colour:06x}";
            document.body.append(cover);
            requestAnimationFrame(() => requestAnimationFrame(() => {{ cover.remove(); done(); }}));
        }})""")


class Image:
    def __init__(self, width, height, pixels):
        self.width, self.height, self.pixels = width, height, pixels

    def pixel(self, x, y):
        """0xRRGGBB."""
        return self.pixels[y * self.width + x]

    def crop(self, left, top, width, height):
        left, top, width, height = (round(v) for v in (left, top, width, height))
        return Image(width, height, [self.pixels[y * self.width + x]
                                     for y in range(top, top + height) for x in range(left, left + width)])


def decode_png(data):
    """An 8-bit RGB or RGBA PNG without interlacing, as Chromium writes them."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise PageError("no PNG")
    at, chunks, header = 8, [], None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            chunks.append(body)
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise PageError(f"PNG of depth {depth}, colour type {colour}")
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(b"".join(chunks))
    stride = width * channels
    previous = bytearray(stride)
    pixels = []
    at = 0
    for _ in range(height):
        kind = raw[at]
        row = bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = row[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                row[i] = (row[i] + left) & 255
            elif kind == 2:
                row[i] = (row[i] + up) & 255
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 255
            elif kind == 4:
                guess = left + up - corner
                a, b, c = abs(guess - left), abs(guess - up), abs(guess - corner)
                row[i] = (row[i] + (left if a <= b and a <= c else up if b <= c else corner)) & 255
        pixels.extend(row[i] << 16 | row[i + 1] << 8 | row[i + 2] for i in range(0, stride, channels))
        previous = row
    return Image(width, height, pixels)
