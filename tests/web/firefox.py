"""Headless Firefox driven over WebDriver BiDi, its remote protocol: a page
opened at a pinned viewport, expressions evaluated in it (their values through
JSON), real key and mouse input through input.performActions, and
screenshots as pixels: the part of browser.py's Chromium driver that the
tests of every engine need."""

import base64
import json
import re
import shutil
import subprocess
import tempfile
import time

import websocket

from browser import BrowserProcess, PageError, decode_png
from webdriver import key_actions, pointer_actions

FIREFOX = shutil.which("firefox-esr") or shutil.which("firefox") or "/usr/bin/firefox-esr"

# A profile that asks nothing and fetches nothing on its first start.
PREFERENCES = """
user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
user_pref("app.update.disabledForTesting", true);
user_pref("browser.aboutwelcome.enabled", false);
"""


class Firefox(BrowserProcess):
    def __init__(self, width=1024, height=768, headless=True):
        """headless=False opens a window on the display, where the platform's
        accessibility bus reaches the page."""
        self.profile = tempfile.mkdtemp(prefix="varnolt-firefox-")
        with open(f"{self.profile}/user.js", "w") as preferences:
            preferences.write(PREFERENCES)
        self.process = subprocess.Popen(
            [FIREFOX, *(["--headless"] if headless else []), "--no-remote", "--profile", self.profile, "--remote-debugging-port", "0",
             "--width", str(width), "--height", str(height), "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, start_new_session=True)
        address = None
        deadline = time.monotonic() + 60
        while address is None and time.monotonic() < deadline:
            line = self.process.stderr.readline()
            if not line and self.process.poll() is not None:
                raise PageError("Firefox ended before its remote protocol listened")
            found = re.search(r"WebDriver BiDi listening on (ws://\S+)", line)
            address = found and found.group(1)
        if address is None:
            raise PageError("Firefox's remote protocol did not listen within 60 s")
        # The remote agent refuses a handshake that names an origin.
        self.socket = websocket.create_connection(address.rstrip("/") + "/session", timeout=60,
                                                  suppress_origin=True)
        self.next_id = 0
        self.call("session.new", capabilities={})
        self.context = self.call("browsingContext.getTree")["contexts"][0]["context"]
        self.call("browsingContext.setViewport", context=self.context, viewport={"width": width, "height": height})

    def close(self):
        try:
            self.call("session.end")
        except Exception:  # noqa: BLE001 - the browser may be gone already
            pass
        self.socket.close()
        self.end_process()

    def call(self, method, **params):
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") != self.next_id:
                continue  # an event
            if message.get("type") == "error":
                raise PageError(f"{method}: {message.get('error')}: {message.get('message')}")
            return message["result"]

    def navigate(self, url):
        self.call("browsingContext.navigate", context=self.context, url=url, wait="complete")

    def evaluate(self, expression, await_promise=False):
        """The expression's value, through JSON: arrays and objects too."""
        wrapped = (f"Promise.resolve({expression}).then(value => JSON.stringify(value))" if await_promise
                   else f"JSON.stringify({expression})")
        answer = self.call("script.evaluate", expression=wrapped, target={"context": self.context},
                           awaitPromise=await_promise)
        if answer["type"] == "exception":
            raise PageError(f"{expression}: {answer['exceptionDetails'].get('text')}")
        result = answer["result"]
        return json.loads(result["value"]) if result["type"] == "string" else None

    def reload(self):
        """Reloads the page as the Reload button does; returns at once. (The
        remote protocol of Firefox 153 has no forced reload yet.)"""
        self.call("browsingContext.reload", context=self.context, wait="none")

    def back(self):
        """Goes one page back in the tab's history; returns at once."""
        self.call("browsingContext.traverseHistory", context=self.context, delta=-1)

    def pump(self, seconds):
        time.sleep(seconds)

    def click(self, x, y):
        self.call("input.performActions", context=self.context,
                  actions=pointer_actions(("move", x, y), ("down",), ("up",)))

    def key(self, name, shift=False, times=1, ctrl=False):
        self.call("input.performActions", context=self.context, actions=key_actions(name, shift, times, ctrl))

    def screenshot(self, clip=None):
        """The viewport's pixels, or those of the clip (x, y, width, height), as an Image."""
        params = {"context": self.context}
        if clip:
            params["clip"] = {"type": "box", **dict(zip(("x", "y", "width", "height"), clip))}
        return decode_png(base64.b64decode(self.call("browsingContext.captureScreenshot", **params)["data"]))
