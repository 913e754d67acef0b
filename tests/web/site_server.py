"""Serves the site's folder on 127.0.0.1 with the two headers that isolate the
page across origins (Cross-Origin-Opener-Policy and -Embedder-Policy), which
the page's 1 ms timer needs. Without them (isolated=False) the page falls back
to its coarser clock. Text, and the program, go gzip-compressed to a browser
that takes it, and so does the font. PlainServer is a host that sends no headers of its own:
Python's http.server in a process of its own."""

import email.utils
import functools
import gzip
import http.server
import os
import socket
import subprocess
import sys
import threading
import time

COMPRESSED = (".html", ".css", ".js", ".wasm", ".webmanifest", ".txt", ".svg", ".ttf")


class Handler(http.server.SimpleHTTPRequestHandler):
    isolated = True
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".js": "text/javascript",
        ".wasm": "application/wasm",
        ".ttf": "font/ttf",
        ".webmanifest": "application/manifest+json",
    }
    compressed = {}  # path -> (modified, bytes), shared by every request

    def do_GET(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        if not (path.endswith(COMPRESSED) and os.path.isfile(path)
                and "gzip" in self.headers.get("Accept-Encoding", "")):
            super().do_GET()
            return
        modified = os.path.getmtime(path)
        if self.unchanged_since_asked(modified):
            self.send_response(304)
            self.end_headers()
            return
        kept = self.compressed.get(path)
        if not kept or kept[0] != modified:
            with open(path, "rb") as file:
                kept = self.compressed[path] = (modified, gzip.compress(file.read(), 9, mtime=0))
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(len(kept[1])))
        self.send_header("Last-Modified", email.utils.formatdate(modified, usegmt=True))
        self.end_headers()
        self.wfile.write(kept[1])

    def unchanged_since_asked(self, modified):
        """Whether the browser's copy, of the time it names, is still the file's."""
        asked = self.headers.get("If-Modified-Since")
        if not asked or self.headers.get("If-None-Match"):
            return False
        try:
            return int(modified) <= email.utils.parsedate_to_datetime(asked).timestamp()
        except (TypeError, ValueError, IndexError, OverflowError):
            return False

    def end_headers(self):
        if self.isolated:
            self.send_header("Cross-Origin-Opener-Policy", "same-origin")
            self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        pass


def start(folder, port=0, isolated=True, handler=Handler):
    """Serves folder in a thread of its own, through handler, a Handler;
    returns the server, whose server_address holds the port."""
    handler = type("Handler", (handler,), {"isolated": isolated})
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(handler, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


class PlainServer:
    """python3 -m http.server on a folder, on one port for as long as the test
    runs, so that every start serves the same origin."""

    def __init__(self, folder):
        self.folder = folder
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            self.port = probe.getsockname()[1]
        self.process = None

    def start(self):
        self.process = subprocess.Popen(
            [sys.executable, "-m", "http.server", "--bind", "127.0.0.1", "--directory", self.folder, str(self.port)],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
                return
            except OSError:
                time.sleep(0.05)
        raise RuntimeError("the plain server did not start")

    def stop(self):
        self.process.terminate()
        self.process.wait(10)
