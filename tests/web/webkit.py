"""WebKitGTK's MiniBrowser, the engine of Safari, driven through
WebKitWebDriver over W3C WebDriver (classic, over HTTP) on a virtual display
of its own: a page opened at a pinned viewport, expressions evaluated in it
(their values through JSON), real key and mouse input through the actions
command, and screenshots as pixels: the same calls as firefox.py's.

WebKitWebDriver 2.50 hands a Tab sent while Shift is held to the page as the
key "Unidentified" with shiftKey set: Shift+Tab cannot be sent to it."""

import base64
import json
import os
import shutil
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.request

from browser import BrowserProcess, PageError, decode_png
from webdriver import key_actions, pointer_actions

WEBDRIVER = shutil.which("WebKitWebDriver") or "/usr/bin/WebKitWebDriver"
MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class WebKit(BrowserProcess):
    def __init__(self, width=1024, height=768):
        self.profile = tempfile.mkdtemp(prefix="varnolt-webkit-")
        self.display = VirtualDisplay()
        port = free_port()
        environment = dict(os.environ, DISPLAY=self.display.name)
        self.process = subprocess.Popen([WEBDRIVER, f"--port={port}"], env=environment,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        start_new_session=True)
        self.address = f"http://127.0.0.1:{port}"
        deadline = time.monotonic() + 30
        while True:
            try:
                self.request("GET", "/status")
                break
            except (urllib.error.URLError, ConnectionError):
                if time.monotonic() > deadline:
                    raise PageError("WebKitWebDriver did not listen within 30 s")
                time.sleep(0.05)
        options = {"binary": MINIBROWSER, "args": ["--automation"]}
        session = self.request("POST", "/session",
                               {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": options}}})
        self.session = f"/session/{session['sessionId']}"
        self.version = session["capabilities"].get("browserVersion")
        self.set_viewport(width, height)

    def set_viewport(self, width, height):
        """Sizes the window so that its viewport is width x height."""
        self.call("POST", "/window/rect", {"width": width, "height": height})
        inner = self.evaluate("[innerWidth, innerHeight]")
        self.call("POST", "/window/rect", {"width": 2 * width - inner[0], "height": 2 * height - inner[1]})

    def close(self):
        try:
            self.call("DELETE", "")
        except Exception:  # noqa: BLE001 - the browser may be gone already
            pass
        self.end_process()
        self.display.close()

    def request(self, method, path, body=None):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(self.address + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=120) as answer:
                return json.load(answer)["value"]
        except urllib.error.HTTPError as error:
            value = json.load(error).get("value", {})
            raise PageError(f"{method} {path}: {value.get('error')}: {value.get('message')}") from None

    def call(self, method, path, body=None):
        return self.request(method, self.session + path, body)

    def navigate(self, url):
        self.call("POST", "/url", {"url": url})

    def evaluate(self, expression, await_promise=False):
        """The expression's value, through JSON: arrays and objects too."""
        script = ("const done = arguments[0];"
                  f" Promise.resolve({expression}).then(value => done([JSON.stringify(value)]),"
                  " error => done({error: String(error)}));") if await_promise else \
            f"return [JSON.stringify({expression})];"
        answer = self.call("POST", "/execute/async" if await_promise else "/execute/sync",
                           {"script": script, "args": []})
        if isinstance(answer, dict):
            raise PageError(f"{expression}: {answer['error']}")
        return json.loads(answer[0]) if answer[0] is not None else None

    def pump(self, seconds):
        time.sleep(seconds)

    def click(self, x, y):
        self.call("POST", "/actions", {"actions": pointer_actions(("move", x, y), ("down",), ("up",))})

    def key(self, name, shift=False, times=1, ctrl=False):
        self.call("POST", "/actions", {"actions": key_actions(name, shift, times, ctrl)})

    def screenshot(self, clip=None):
        """The viewport's pixels, or those of the clip (x, y, width, height), as an Image."""
        image = decode_png(base64.b64decode(self.call("GET", "/screenshot")))
        return image.crop(*clip) if clip else image


class VirtualDisplay:
    """An Xvfb display of its own, which the browser's window is shown on."""

    def __init__(self):
        self.directory = tempfile.mkdtemp(prefix="varnolt-xvfb-")
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1600x1200x24", "-nolisten", "tcp"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        os.close(write)
        with os.fdopen(read) as numbers:
            number = numbers.readline().strip()
        if not number:
            raise PageError("Xvfb did not start")
        self.name = f":{number}"

    def close(self):
        self.process.terminate()
        self.process.wait(10)
        shutil.rmtree(self.directory, ignore_errors=True)
