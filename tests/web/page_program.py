"""The operator scenario's driver (tests/operator/scenario.py) for the real
page, in any engine whose driver (browser.py, firefox.py, webkit.py) gives
navigate, evaluate, wait_for, key, click, screenshot and pump: the lamps read
from the screen's pixels against the committed bitmaps, the readouts, the
focus, the sliders' values and the box's state read from the page."""

SHOWN = "!!document.querySelector('section.form:not([hidden])')"

# The places from the layout, whether or not they show anything.
PLACES = "[0,1,2,3,4,5,6,7].map(i => { const e = document.querySelector(`[data-name=ledOff${i}]`);" \
         "const r = e.parentNode.getBoundingClientRect();" \
         "return [Math.round(r.left) + parseInt(e.style.left), Math.round(r.top) + parseInt(e.style.top)]; })"


# The program's ticks and the program's own time of the last of them, as the
# page last heard them.
TICKS = "[Page.ticks, Page.tickedAt]"


def ticks_per_second(page, seconds, counted=TICKS):
    """The ticks a second over about that many seconds, each count divided by
    the time its own ticks took on the counting clock: a reading taken between
    two messages, or late, cannot move the rate."""
    first_ticks, first_at = page.evaluate(counted)
    page.pump(seconds)
    ticks, at = page.evaluate(counted)
    return 1000 * (ticks - first_ticks) / (at - first_at) if at > first_at else 0.0


def settle(page):
    """Waits until the page has put in all the program had changed and drawn it."""
    page.evaluate("Page.sync()", True)
    page.evaluate("new Promise(done => requestAnimationFrame(() => requestAnimationFrame(done)))", True)


def lamps(page, reader, scale=1):
    """The lamp places, from a picture of the column they stand in, on a screen of scale pixels to the
    page's one (its devicePixelRatio)."""
    settle(page)
    places = page.evaluate(PLACES)
    left, top = min(x for x, _ in places), min(y for _, y in places)
    bottom = max(y for _, y in places) + 17
    image = page.screenshot((left, top, 17, bottom - top))
    return reader.all(lambda x, y: image.pixel(x, y),
                      {f"ledOff{fan}": (round((x - left) * scale), round((y - top) * scale)) for fan, (x, y)
                       in enumerate(places)}, scale)


def text_of(page, name):
    settle(page)
    return page.evaluate(f"document.querySelector('[data-name={name}]').textContent")


def value_of(page, name):
    settle(page)
    return page.evaluate(f"Number(document.querySelector('[data-name={name}] input').value)")


def focused(page):
    settle(page)
    return page.evaluate("(document.activeElement.closest('[data-name]') || {dataset: {}}).dataset.name || '(none)'")


def centre_of(page, name):
    return page.evaluate(f"(() => {{ const r = document.querySelector('[data-name={name}]')"
                         ".getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; })()")


class PageProgram:
    """The scenario's driver for the page. Two browser drivers cannot send
    every key as the operator presses it, and these stand-ins land where the
    key would:
    - shift_tab_by_tabs (WebKitWebDriver): each Shift+Tab is sent as the Tabs
      that go once round the window's focus stops less one;
    - click_for_activation (headless Firefox, which never has the system's
      focus and so activates nothing by a key): Space or Enter on the focused
      button, and Space on the focused check box, are sent as a click on it."""

    def __init__(self, page, address, reader, shift_tab_by_tabs=False, click_for_activation=False):
        self.page, self.address, self.reader = page, address, reader
        self.shift_tab_by_tabs, self.click_for_activation = shift_tab_by_tabs, click_for_activation

    def key(self, name, times=1, shift=False):
        if shift and name == "Tab" and self.shift_tab_by_tabs:
            stops = self.page.evaluate("document.querySelectorAll('section.form input, section.form button').length")
            self.page.key("Tab", times=times * (stops - 1))
        elif self.click_for_activation and self._activates(name):
            centre = self.page.evaluate("(r => [r.left + r.width / 2, r.top + r.height / 2])"
                                        "(document.activeElement.closest('[data-name]').getBoundingClientRect())")
            for _ in range(times):
                self.page.click(*centre)
        else:
            self.page.key(name, shift=shift, times=times)

    def _activates(self, name):
        """Whether the key activates the focused control: Space a button or a
        check box, Enter a button."""
        kind = self.page.evaluate("document.activeElement.type")
        return (name, kind) in (("space", "button"), ("space", "checkbox"), ("Return", "button"))

    def click(self, name):
        self.page.click(*centre_of(self.page, name))

    def lamps(self):
        return lamps(self.page, self.reader)

    def counter(self):
        return text_of(self.page, "Label1")

    def readouts(self):
        return (text_of(self.page, "Label1"), text_of(self.page, "Label2"))

    def focused(self):
        return focused(self.page)

    def value(self, name):
        return value_of(self.page, name)

    def checked(self, name):
        settle(self.page)
        return self.page.evaluate(f"document.querySelector('[data-name={name}] input').checked")

    def pause(self, seconds):
        self.page.pump(seconds)

    def restart(self):
        self.page.navigate(self.address)
        self.page.wait_for(SHOWN)
        settle(self.page)

    # The page's window has no close button: the page ends with the tab.
    unread = {"exit code": "the page's window has no close button; the page ends with its tab"}

    def close(self):
        raise AssertionError("a page is not closed")
