"""The operator's scenario, the same for every platform's real program: the
start state, the typical run by keys and clicks, 1 ms, the 100 ms default and
the end. Each step is an action and what the window shows after it; the lamps
are read from the screen's pixels. A driver (x11_program.py for the Linux
program and the Windows one under Wine, the page's in tests/web) carries the
actions out and reads what the window shows. A driver that cannot read a kind
of field names it in its unread table with the reason; such a check prints as
skipped with that reason, and any other field a driver leaves unread fails.

A driver offers:
    key(name, times=1, shift=False)  names: Tab Right Left Up Down Home End space Return
    click(name)                      a press and release at the centre of the named control
    lamps()                          the eight lamp places as one line (lamps.py)
    counter()                        what the step counter readout shows: its text, or a
                                     digest of its pixels where no text can be read
    readouts()                       (counter text, mask text)
    focused()                        the name of the control with the focus
    value(name)                      a slider's position
    checked(name)                    whether a check box is ticked
    pause(seconds)                   lets that much time pass, scaled to the platform's speed
    restart()                        ends the program and starts it afresh
    close()                          closes the window as the operator does: the exit code
    unread                           {field: why} for the fields it cannot read: "readouts",
                                     "focus", "values", "ticked", "exit code"
"""

import time

START = "unlit unlit empty empty unlit unlit unlit unlit"
MASK_243 = "lit lit empty empty lit lit lit lit"  # fans 0, 1, 4, 5, 6 and 7
MASK_211 = "lit lit empty empty lit unlit lit lit"  # fan 5 off from counter 115
MASK_129 = "lit unlit empty empty unlit unlit unlit lit"  # fans 0 and 7 from counter 128
PERIOD_MASKS = (MASK_243, MASK_211, MASK_129)


class Check:
    """What the window shows: each field that is given is compared. The readouts
    may be given as a function, for a row that counts from what an earlier one
    read."""

    def __init__(self, what, lamps=None, readouts=None, focus=None, values=None, ticked=None):
        self.what, self.lamps, self.readouts, self.focus, self.values = what, lamps, readouts, focus, values
        self.ticked = ticked  # name: whether that check box is ticked

    def run(self, driver, expect):
        if self.lamps is not None:
            expect(f"{self.what}: the lamps", self.lamps, driver.lamps())
        if self.readouts is not None:
            wanted = self.readouts() if callable(self.readouts) else self.readouts
            compare(driver, expect, "readouts", f"{self.what}: the readouts", wanted, driver.readouts)
        if self.focus is not None:
            compare(driver, expect, "focus", f"{self.what}: the focus", self.focus, driver.focused)
        for name, wanted in (self.values or {}).items():
            compare(driver, expect, "values", f"{self.what}: {name}", wanted, lambda: driver.value(name))
        for name, wanted in (self.ticked or {}).items():
            compare(driver, expect, "ticked", f"{self.what}: {name} ticked", wanted, lambda: driver.checked(name))


def compare(driver, expect, field, what, wanted, read):
    """Compares what the driver reads of a field with what is wanted. A field
    the driver cannot read prints as skipped, with its reason; one it should
    read and leaves unread fails."""
    why = getattr(driver, "unread", {}).get(field)
    if why:
        print(f"skipped: {what}: {why}")
        return
    expect(what, wanted, read())


class Keys:
    """A key pressed times over; times may be a function, for a row that counts
    from what an earlier one read."""

    def __init__(self, name, times=1, shift=False):
        self.name, self.times, self.shift = name, times, shift

    def run(self, driver, expect):
        driver.key(self.name, self.times() if callable(self.times) else self.times, self.shift)


class Click:
    def __init__(self, name):
        self.name = name

    def run(self, driver, expect):
        driver.click(self.name)


class UntilCounterChanges:
    """Waits, at most seconds, until the step counter readout shows something
    other than it did when this step was made."""

    def __init__(self, what, seconds):
        self.what, self.seconds = what, seconds
        self.before = None

    def remember(self, driver):
        self.before = driver.counter()

    def run(self, driver, expect):
        changed = False
        for _ in range(int(self.seconds / 0.02)):
            changed = driver.counter() != self.before
            if changed:
                break
            driver.pause(0.02)
        expect(self.what, True, changed)


class Remember:
    """Takes what an UntilCounterChanges step compares with."""

    def __init__(self, until):
        self.until = until

    def run(self, driver, expect):
        self.until.remember(driver)


class Pause:
    def __init__(self, seconds):
        self.seconds = seconds

    def run(self, driver, expect):
        driver.pause(self.seconds)


class StaysStill:
    """Nothing the timer drives changes any more: lamps and counter stay."""

    def __init__(self, what, seconds):
        self.what, self.seconds = what, seconds

    def run(self, driver, expect):
        before = (driver.lamps(), driver.counter())
        driver.pause(self.seconds)
        expect(self.what, before, (driver.lamps(), driver.counter()))


class SampledAtOneMillisecond:
    """At 1 ms the counter changes at every step and the lamps go through the
    period's masks; a sample of the lamps never shows half of one frame and
    half of another. The pause between samples grows by 43 ms each time, so
    that the samples cannot keep falling on the same point of the 256 ms
    period whatever a sample costs."""

    def run(self, driver, expect):
        masks, counters, torn = set(), set(), 0
        for i in range(10):
            driver.pause(0.05 + i * 0.043)
            counters.add(driver.counter())
            sample = driver.lamps()
            if sample in PERIOD_MASKS:
                masks.add(sample)
            else:
                torn += 1
        expect("at 1 ms every lamp sample shows a mask of the running period", 0, torn)
        expect("at 1 ms the lamps go through more than one mask", True, len(masks) > 1)
        expect("at 1 ms the step counter readout keeps changing", True, len(counters) > 4)


class Mark:
    """Notes when it runs, for a later step to count from."""

    def __init__(self):
        self.at = None

    def run(self, driver, expect):
        self.at = time.monotonic()


class CounterBetween:
    """The counter readout's number, where it can be read, is at least low and
    at most what a tick every interval could have made since the mark: a
    driver that takes longer on a busy machine leaves the clock more time. The
    number read stays in stepped, for the rows after it to count from."""

    def __init__(self, what, low, since, interval):
        self.what, self.low, self.since, self.interval = what, low, since, interval
        self.stepped = low

    def run(self, driver, expect):
        why = getattr(driver, "unread", {}).get("readouts")
        if why:
            print(f"skipped: {self.what}: {why}")
            return
        high = int((time.monotonic() - self.since.at) / self.interval) + 1
        readouts = driver.readouts()
        words = readouts[0].split()
        stepped = int(words[-1]) if words[-1].isdigit() else None
        if stepped is None or not self.low <= stepped <= high:
            print(f"  the counter reads {readouts[0]!r}, wanted {self.low} to {high}")
        expect(self.what, True, stepped is not None and self.low <= stepped <= high)
        self.stepped = stepped if stepped is not None else self.low


class Restart:
    def run(self, driver, expect):
        driver.restart()


class Close:
    def run(self, driver, expect):
        compare(driver, expect, "exit code", "closing the window ends the program with exit code 0", 0, driver.close)


TICKING = Mark()  # just before the box is ticked at 100 ms
FIRST_TICK = UntilCounterChanges("the ticked box starts the timer: a tick comes", 0.9)
TICKING_SLOWLY = Mark()  # just before the box is ticked at 500 ms
# The ticks at 500 ms until the box was cleared: one, unless clearing it took
# the driver longer than a tick (an emulated machine); the button's steps then
# count from there to the counters the later rows show.
SLOW_TICKS = CounterBetween("one tick at 500 ms, then the box cleared: the counter readout", 1,
                            since=TICKING_SLOWLY, interval=0.5)

STEPS = [
    # ---- the start state
    Check("at start", lamps=START, readouts=("Step Counter:", "HW_FANS:"), focus="temp0",
          values={"temp0": 50, "temp3": 50, "TrackBar1": 200}),
    Click("Label1"),
    Check("a press on a label", focus="temp0"),
    Keys("Tab", shift=True),
    Check("Shift+Tab from the first stop wraps to the last", focus="step_knapp"),
    Keys("Tab"),
    Check("Tab from the last stop wraps to the first", focus="temp0"),
    # ---- the typical run, by keys and clicks
    Keys("Tab", 3),
    Check("three Tabs", focus="temp3"),
    Keys("Right", 20),
    Keys("Up", 2),
    Keys("Down", 2),
    Check("20 Right keys, and Up toward Min as Down back", values={"temp3": 70}),
    Keys("Tab", 6),
    Check("six more Tabs", focus="TrackBar1"),
    Keys("End"),
    Check("End on the speed slider", values={"TrackBar1": 500}),
    Remember(FIRST_TICK),
    TICKING_SLOWLY,
    Click("CheckBox1"),
    # The first tick comes 500 ms after the click; the box is cleared before the
    # second, so nothing is read between (a screen reader's read of the box can
    # take longer on an emulated machine; the 100 ms run below reads it).
    FIRST_TICK,
    Keys("space"),
    SLOW_TICKS,
    Check("one tick at 500 ms, then the box cleared: a tick at counter 0 lights fans 0, 1, 4, 5, 6, 7 (243)",
          lamps=MASK_243, readouts=lambda: (f"Step Counter: {SLOW_TICKS.stepped}", "HW_FANS: 243"),
          focus="CheckBox1", ticked={"CheckBox1": False}),
    StaysStill("once the box is cleared the lamps and the counter stay", 0.6),
    Click("step_knapp"),
    # The button shows the counter, then steps.
    Check("a click on the button steps once", focus="step_knapp",
          readouts=lambda: (f"Step Counter: {SLOW_TICKS.stepped}", "HW_FANS: 243")),
    Keys("space", lambda: 115 - SLOW_TICKS.stepped),
    Check("the step at counter 115 leaves fan 5 off (211)", lamps=MASK_211,
          readouts=("Step Counter: 115", "HW_FANS: 211")),
    Keys("Return", 15),
    Check("Enter presses the button too: the step at counter 130 lights fans 0 and 7 only (129)", lamps=MASK_129,
          readouts=("Step Counter: 130", "HW_FANS: 129")),
    Keys("space"),
    Check("Space on the focused button steps once", readouts=("Step Counter: 131", "HW_FANS: 129")),
    # ---- the fastest setting: the timer steps every millisecond
    Keys("Tab", shift=True),
    Check("Shift+Tab", focus="TrackBar1"),
    Keys("Home"),
    Keys("Tab", shift=True),
    Keys("space"),
    SampledAtOneMillisecond(),
    Keys("space"),
    StaysStill("once stopped the lamps and the step counter readout stay", 0.3),
    # ---- the 100 ms default, on a fresh start: the slider's stored position is
    # not the timer's stored interval until it moves
    Restart(),
    Check("a fresh start", lamps=START, focus="temp0", values={"TrackBar1": 200}),
    Keys("Tab", 3),
    Keys("Right", 20),
    TICKING,
    Click("CheckBox1"),
    Check("a click on the check box's caption", ticked={"CheckBox1": True}),
    Pause(1.0),
    Keys("space"),
    Check("ticks at 100 ms from counter 0, temp3 at 70", lamps=MASK_243),
    CounterBetween("at 100 ms the counter steps about ten times a second", 5, since=TICKING, interval=0.1),
    Close(),
]


def run(driver, expect):
    for step in STEPS:
        step.run(driver, expect)
