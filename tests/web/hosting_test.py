"""The site on a plain static host, as a user gets it: a server that sends no
headers of its own (Python's http.server), the site's service worker making the
page isolated after one reload, a reload straight after that first visit and
back from another page, the page opened again with the server gone, a
new version taken whole at the visit after the one that fetched it, a forced
reload on the fallback clock, the page opened from a file, and the manifest
that makes it installable; in headless Chromium over the DevTools protocol.
    hosting_test.py SITE_FOLDER"""

import collections
import functools
import http.server
import os
import re
import shutil
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
from checks import expect, finish  # noqa: E402
import site_server  # noqa: E402

site = sys.argv[1]

SHOWN = "!!document.querySelector('section.form:not([hidden])')"


def shown(page):
    """Waits for the window, through any reload the page makes meanwhile."""
    return page.wait_through_reloads(SHOWN)


def shown_anew(page, go, restored_too=False):
    """Whether, within 5 s of go(), a page of the site shows the window,
    isolated: a new one, or with restored_too one that the browser restored
    as it was left."""
    before = page.evaluate("performance.timeOrigin")
    go()
    anew = "true" if restored_too else f"performance.timeOrigin !== {before!r}"
    return page.wait_through_reloads(f"{anew} && crossOriginIsolated && {SHOWN}", 5)


def comes_true(page, promise, seconds):
    """Waits until the page's promise resolves true; whether it did in time."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if page.evaluate(promise, await_promise=True):
            return True
        page.pump(0.05)
    return False


def newest_active(page, seconds=20):
    """Waits until no version of the site's worker waits any more: the browser
    has let the newest one take over, as it does once no page of the older one
    is open."""
    page.call("ServiceWorker.enable")
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        states = {}
        for event in page.events:
            if event.get("method") == "ServiceWorker.workerVersionUpdated":
                for version in event["params"]["versions"]:
                    states[version["versionId"]] = version["status"]
        if states and "installed" not in states.values() and "activating" not in states.values():
            return True
        page.pump(0.1)
    return False


def loads(page):
    return sum(1 for e in page.events if e.get("method") == "Page.loadEventFired")


def visit(page, url):
    """A new visit, in a new tab: nothing of the last visit stays open."""
    page.new_tab()
    page.navigate(url)
    return shown(page)


def run_at_one_millisecond(page):
    """Sets the speed slider to 1 ms and ticks the box, by keys: the ticks the
    program's clock makes in about a second, and the seconds that took, both
    counted in the worker. The page's count is that of the last message,
    older by up to a frame."""
    page.key("Tab", times=9)  # from temp0 to the speed slider
    page.key("Home")
    page.key("Tab", shift=True)
    page.key("space")
    page.wait_for("!!document.documentElement.dataset.timer", 3)
    counted = "[Program.ticks, performance.now()]"
    first = page.worker_evaluate(counted)
    page.pump(1.0)
    last = page.worker_evaluate(counted)
    return last[0] - first[0], (last[1] - first[1]) / 1000


def steps_at_one_millisecond(what, page):
    ticks, elapsed = run_at_one_millisecond(page)
    # Far more than the 100 ms default could give, on however busy a machine,
    # and never more often than a period has passed.
    expect(what, True, 100 < ticks <= elapsed * 1000 + 2)


def site_version(page):
    """Which build each of the page's own files came from: the page, its style
    and its script, and the program in its worker."""
    return page.evaluate("[document.querySelector('meta[name=site-version]')?.content || 'first',"
                         " getComputedStyle(document.documentElement).getPropertyValue('--site-version').trim()"
                         " || 'first', self.siteVersion || 'first']") + \
        [page.worker_evaluate("self.siteVersion || 'first'")]


def rebuild_with_another_version(source, target):
    """The site as a build of the next version makes it: another cache name in
    its service worker, and page, style and program that say which they are."""
    for name in os.listdir(target):
        os.remove(os.path.join(target, name))
    for name in os.listdir(source):
        shutil.copy(os.path.join(source, name), target)

    def rewrite(name, change):
        path = os.path.join(target, name)
        with open(path, encoding="utf-8") as file:
            text = file.read()
        with open(path, "w", encoding="utf-8") as file:
            file.write(change(text))

    rewrite("service-worker.js", lambda t: re.sub(r"'varnolt-[0-9.]+-", "'varnolt-99.0.0.0-", t, count=1))
    rewrite("index.html", lambda t: t.replace("</head>", '<meta name="site-version" content="second">\n</head>'))
    rewrite("page.css", lambda t: t + "\n:root { --site-version: second; }\n")
    rewrite("page.js", lambda t: t + "\nself.siteVersion = 'second';\n")
    rewrite("varnolt.js", lambda t: t + "\nself.siteVersion = 'second';\n")


served = tempfile.mkdtemp(prefix="varnolt-site-")
for name in os.listdir(site):
    shutil.copy(os.path.join(site, name), served)
server = site_server.PlainServer(served)
server.start()
url = f"http://127.0.0.1:{server.port}/"

try:
    with browser.Browser() as page:
        # ---- the first visit
        page.navigate(url)
        expect("the first visit shows the window", True, shown(page))
        page.pump(1.0)
        expect("the first visit reloads the page once, and only once", 2, loads(page))
        expect("the page is then isolated across origins", True, page.evaluate("crossOriginIsolated"))
        expect("its service worker serves it", True, page.evaluate("!!navigator.serviceWorker.controller"))
        expect("Chromium finds it installable", [],
               [e.get("errorId") for e in page.call("Page.getInstallabilityErrors")["installabilityErrors"]])
        steps_at_one_millisecond("the isolated page steps at 1 ms", page)
        expect("its clock blocks in Atomics.wait", "wait",
               page.evaluate("document.documentElement.dataset.timer"))

        # ---- the visits straight after: a reload, and back after another page
        expect("a reload straight after the first visit shows the window, isolated, within 5 s", True,
               shown_anew(page, page.reload))
        page.navigate("about:blank")
        expect("back from another page shows the window, isolated, within 5 s", True,
               shown_anew(page, page.back, restored_too=True))

        # ---- the server gone
        server.stop()
        expect("with the server gone the page opens again", True, visit(page, url))
        expect("isolated", True, page.evaluate("crossOriginIsolated"))
        steps_at_one_millisecond("and steps at 1 ms", page)
        server.start()

        # ---- a new version
        expect("the caches hold one version of the site", 1, page.evaluate("caches.keys().then(k => k.length)", True))
        rebuild_with_another_version(site, served)
        expect("the visit that finds a new version still runs the one it opened with", True, visit(page, url))
        expect("all of whose files are of that version", ["first"] * 4, site_version(page))
        expect("the new version is fetched whole meanwhile", True,
               comes_true(page, "navigator.serviceWorker.getRegistration().then(r => !!r && !!r.waiting)", 20))
        expect("into a cache of its own", 11,
               page.evaluate("caches.keys().then(k => k.find(n => n.startsWith('varnolt-99.')))"
                             ".then(n => caches.open(n)).then(c => c.keys()).then(k => k.length)", True))
        page.new_tab()
        expect("with the first version's last page gone, the new version takes over", True, newest_active(page))
        page.navigate(url)
        expect("the next visit runs the new version", True, shown(page))
        expect("all of whose files are of the new version", ["second"] * 4, site_version(page))
        expect("and the old version's cache is gone", True,
               comes_true(page, "caches.keys().then(k => k.length === 1 && k[0].startsWith('varnolt-99.'))", 10))
        expect("the new version is isolated", True, page.evaluate("crossOriginIsolated"))

        # ---- a forced reload bypasses the service worker
        page.forced_reload()
        expect("a forced reload shows the window", True, shown(page))
        page.pump(1.0)
        expect("served without the service worker", False, page.evaluate("!!navigator.serviceWorker.controller"))
        expect("the guard keeps it from reloading", 1, loads(page))
        expect("not isolated", False, page.evaluate("crossOriginIsolated"))
        ticks, elapsed = run_at_one_millisecond(page)
        expect("the page names the fallback clock it got", "echo",
               page.evaluate("document.documentElement.dataset.timer"))
        expect("and says under the window that the shortest intervals run slower, and how to get the full rate",
               [False, True], page.evaluate("(line => [line.hidden, line.textContent.includes('Reload it')])"
                                            "(document.getElementById('clock'))"))
        expect("the fallback clock steps, never more often than a period has passed", True,
               0 < ticks <= elapsed * 1000 + 2)

        expect("the page reported no error", [], page.errors + [t for kind, t in page.console if kind == "error"])

        # ---- opened from the disk
        page.navigate("file://" + os.path.join(os.path.abspath(site), "index.html"))
        page.pump(0.5)
        expect("opened as a file, the page says why it cannot run", True,
               page.evaluate("document.getElementById('status').textContent")
               .startswith("This page cannot run when it is opened as a file"))
        expect("and shows no window", False, page.evaluate(SHOWN))
finally:
    if server.process.poll() is None:
        server.stop()
    shutil.rmtree(served, ignore_errors=True)


class SlowLink(http.server.SimpleHTTPRequestHandler):
    """A plain host, as python3 -m http.server serves, behind a link of
    BYTES_PER_SECOND shared by every connection; each answer is counted by
    path and status."""
    BYTES_PER_SECOND = 25_000
    link = threading.Lock()
    free_at = 0.0
    answers = collections.Counter()

    def send_response(self, code, message=None):
        SlowLink.answers[(self.path, code)] += 1
        super().send_response(code, message)

    def copyfile(self, source, destination):
        while chunk := source.read(1000):
            with SlowLink.link:
                time.sleep(max(0.0, SlowLink.free_at - time.monotonic()))
                SlowLink.free_at = time.monotonic() + len(chunk) / self.BYTES_PER_SECOND
            destination.write(chunk)

    def log_message(self, format, *args):
        pass


slow = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(SlowLink, directory=site))
threading.Thread(target=slow.serve_forever, daemon=True).start()
slow_url = f"http://127.0.0.1:{slow.server_address[1]}/"
FETCHING = "document.getElementById('status').textContent.startsWith('The simulator is fetching its files')"

with browser.Browser() as page:
    page.navigate(slow_url)
    expect("at 25 KB/s the first visit says that it fetches the site, and offers to start at once", True,
           page.wait_for(f"{FETCHING} && !!document.querySelector('#status button')", 10))
    expect("and the first visit ends isolated, however long the fetch takes", True,
           page.wait_through_reloads(f"crossOriginIsolated && {SHOWN}", 120))
    sent_twice = sorted(path for (path, code), times in SlowLink.answers.items() if code == 200 and times > 1)
    expect("no file's bytes came twice over the link", [], sent_twice)
    expect("the font's came once", 1, SlowLink.answers[("/LiberationSerif-Bold.ttf", 200)])

with browser.Browser() as page:
    page.navigate(slow_url)
    page.wait_for(f"{FETCHING} && !!document.querySelector('#status button')", 10)
    page.evaluate("document.querySelector('#status button').click()")
    expect("asked to, the page starts while the site is still being fetched", True, page.wait_for(SHOWN, 60))
    expect("not isolated, on the fallback clock", False, page.evaluate("crossOriginIsolated"))
slow.shutdown()

finish()
