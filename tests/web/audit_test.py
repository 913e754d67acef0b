"""The real page as the public audit tools judge it, at pinned versions
(audit/package.json, installed with npm into the build tree): behind a host
that sends the two isolating headers and compresses text (scripts/serve's)
and behind one that sends no headers (Python's http.server),
- Lighthouse scores 100 in accessibility, best practices and SEO, and finds
  the window's font fetched once, by the page and its worker together; on the
  first host it also finds the text compressed and the style and scripts
  minified (on the second, whose page the service worker serves after its
  first load, Lighthouse 12.2.3 rates the minified page.js as 59 % spaces,
  though its own estimator, run on the same file, finds 1 %);
- axe-core finds no violation, its best practices included;
- the manifest gives the app a maskable icon, and the page names the
  manifest's theme colour.
    audit_test.py SITE_FOLDER BUILD_FOLDER"""

import filecmp
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import browser  # noqa: E402
from checks import expect, finish  # noqa: E402
import site_server  # noqa: E402

site, build = sys.argv[1], sys.argv[2]
SHOWN = "!!document.querySelector('section.form:not([hidden])')"
CATEGORIES = ("accessibility", "best-practices", "seo")
FONT = "LiberationSerif-Bold.ttf"
# What only a host of the site's own is judged by.
SERVER_AUDITS = ("uses-text-compression", "unminified-css", "unminified-javascript")


def tools():
    """The audit tools, installed as the lock file pins them, once per lock file."""
    folder = os.path.join(build, "audit")
    os.makedirs(folder, exist_ok=True)
    installed = os.path.join(folder, "node_modules", ".installed-lock.json")
    lock = os.path.join(HERE, "audit", "package-lock.json")
    if not (os.path.exists(installed) and filecmp.cmp(installed, lock, shallow=False)):
        for name in ("package.json", "package-lock.json"):
            shutil.copy(os.path.join(HERE, "audit", name), folder)
        subprocess.run(["npm", "ci", "--no-audit", "--no-fund", "--loglevel=error"], cwd=folder, check=True)
        shutil.copy(lock, installed)
    return folder


def lighthouse(folder, url):
    """Lighthouse's report of the page at url, in a profile of its own."""
    output = tempfile.mkdtemp(prefix="varnolt-lighthouse-")
    try:
        subprocess.run([os.path.join(folder, "node_modules", ".bin", "lighthouse"), url, "--quiet",
                        "--only-categories=" + ",".join(CATEGORIES),
                        "--only-audits=network-requests,uses-text-compression,unminified-css,unminified-javascript",
                        "--output=json", f"--output-path={output}/report.json",
                        "--chrome-flags=--headless=new --no-sandbox --disable-gpu"],
                       env=dict(os.environ, CHROME_PATH=browser.CHROMIUM), check=True, timeout=300)
        with open(f"{output}/report.json") as file:
            return json.load(file)
    finally:
        shutil.rmtree(output, ignore_errors=True)


def below_full(report):
    """The scored audits that did not pass in full, as their ids."""
    return sorted(audit["id"] for audit in report["audits"].values()
                  if audit.get("score") is not None and audit["score"] < 1
                  and audit["scoreDisplayMode"] in ("binary", "numeric", "metricSavings"))


def axe_violations(folder, url):
    with browser.Browser(1000, 700) as page:
        page.navigate(url)
        page.wait_through_reloads(f"crossOriginIsolated && {SHOWN}", 20)
        with open(os.path.join(folder, "node_modules", "axe-core", "axe.min.js")) as file:
            page.evaluate(file.read())
        return page.evaluate("axe.run(document, {resultTypes: ['violations']})"
                             ".then(r => r.violations.map(v => v.id))", True)


folder = tools()
with_headers = site_server.start(site)
plain = site_server.PlainServer(site)
plain.start()
try:
    hosts = (("behind a host that sends the headers", f"http://127.0.0.1:{with_headers.server_address[1]}/", True),
             ("behind a host that sends none", f"http://127.0.0.1:{plain.port}/", False))
    for host, url, serves_itself in hosts:
        report = lighthouse(folder, url)
        expect(f"{host}: Lighthouse scores 100 in {', '.join(CATEGORIES)}", [1] * len(CATEGORIES),
               [report["categories"][name]["score"] for name in CATEGORIES])
        unpassed = below_full(report)
        if not serves_itself:
            unpassed = [audit for audit in unpassed if audit not in SERVER_AUDITS]
        expect(f"{host}: every audit Lighthouse scores passes in full"
               f"{', the compressed text and the minified style and scripts included' if serves_itself else ''}",
               [], unpassed)
        requests = report["audits"]["network-requests"]["details"]["items"]
        expect(f"{host}: the window's font is fetched once", 1,
               sum(1 for request in requests if request["url"].endswith(FONT)))
        expect(f"{host}: axe finds no violation, best practices included", [], axe_violations(folder, url))
finally:
    plain.stop()

with open(os.path.join(site, "manifest.webmanifest")) as file:
    manifest = json.load(file)
expect("the manifest gives the app a maskable icon", True,
       any("maskable" in icon.get("purpose", "").split() for icon in manifest["icons"]))
with open(os.path.join(site, "index.html")) as file:
    expect("the page names the manifest's theme colour", True,
           f'<meta name="theme-color" content="{manifest["theme_color"]}">' in file.read())
finish()
