"""Serves the site's folder on 127.0.0.1 with the two headers that isolate the
page across origins (Cross-Origin-Opener-Policy and -Embedder-Policy), which
the page's 1 ms timer needs. Without them (isolated=False) the page falls back
to its coarser scheduler."""

import functools
import http.server
import threading


class _Handler(http.server.SimpleHTTPRequestHandler):
    isolated = True
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".js": "text/javascript",
        ".wasm": "application/wasm",
        ".ttf": "font/ttf",
    }

    def end_headers(self):
        if self.isolated:
            self.send_header("Cross-Origin-Opener-Policy", "same-origin")
            self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        pass


def start(folder, port=0, isolated=True):
    """Serves folder in a thread of its own; returns the server, whose
    server_address holds the port."""
    handler = type("Handler", (_Handler,), {"isolated": isolated})
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(handler, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server
