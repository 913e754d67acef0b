#!/usr/bin/env python3
"""The operator's scenario on a real program's window on an X display: keys and
clicks through xdotool, the lamps and the step counter read from the screen's
pixels, the window closed as a window manager closes it. The Linux program
runs as it is, its readouts, focus, values and box read as a screen reader
reads them (AT-SPI, atspi_reader.py: run it inside a session bus whose
accessibility bus is on); the Windows program under Wine, whose window stands
in the frame the platform reserves when no window manager frames it, read
through MSAA by READER in another process (msaa_reader.py).

    x11_program.py linux PROGRAM SOURCE_DIR
    x11_program.py wine WINE_RUN PROGRAM READER SOURCE_DIR

VARNOLT_TIME_SCALE stretches every pause (user-mode emulation is slower).
VARNOLT_SCREEN_SCALE is the screen's scale that the program was given (2 at
200 %): the window's places, sizes and lamps are read at it."""

import ctypes
import hashlib
import math
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
sys.path.insert(0, os.path.join(HERE, "..", "web"))
import scenario  # noqa: E402
from checks import expect, finish  # noqa: E402
from lamps import Lamps  # noqa: E402
from layout import places  # noqa: E402
from msaa_reader import MsaaReader  # noqa: E402
import x11  # noqa: E402

CAPTION = "Simulator - Varnolt - vt 2002"
TITLE = "Simulator Varnolt - vt 2002"
SCALE = float(os.environ.get("VARNOLT_TIME_SCALE", "1"))
SCREEN_SCALE = float(os.environ.get("VARNOLT_SCREEN_SCALE", "1"))


def on_device(length):
    """A length of the layout in the screen's pixels, halves rounded up as Qt rounds them."""
    return math.floor(length * SCREEN_SCALE + 0.5)


def xdotool(*arguments):
    return subprocess.run(["xdotool", *arguments], check=True, capture_output=True, text=True).stdout


class Screen:
    """The root window's pixels in a rectangle, 0xRRGGBB."""

    def __init__(self):
        self.display = x11.x.XOpenDisplay(None)
        if not self.display:
            sys.exit("no display")

    def grab(self, left, top, width, height):
        image = x11.x.XGetImage(self.display, x11.x.XDefaultRootWindow(self.display), left, top, width, height,
                                0xFFFFFFFF, 2)
        pixels = [[x11.x.XGetPixel(image, col, row) & 0xFFFFFF for col in range(width)] for row in range(height)]
        x11.x.XDestroyImage(image)
        return pixels


class X11Program:
    def __init__(self, command, source_dir, reader, wine):
        self.command, self.reader, self.wine = command, reader, wine
        self.places = places(os.path.join(source_dir, "resources", "TForm1.form"))
        self.lamp_reader = Lamps(os.path.join(source_dir, "resources"))
        self.screen = Screen()
        self.start()

    # ---- the program
    def start(self):
        self.process = subprocess.Popen(self.command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.window = int(subprocess.run(["timeout", str(int(60 * SCALE)), "xdotool", "search", "--sync", "--name",
                                          f"^{CAPTION}$"], check=True, capture_output=True,
                                         text=True).stdout.split()[0])
        self.pause(1.0 if self.wine else 0.5)
        geometry = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell",
                                                            str(self.window)).split())
        self.client = (int(geometry["X"]), int(geometry["Y"]), int(geometry["WIDTH"]), int(geometry["HEIGHT"]))
        xdotool("windowfocus", str(self.window))
        self.pause(0.3)
        self.reader.attach()

    def close(self):
        x11.close(self.screen.display, self.window)
        try:
            return self.process.wait(timeout=20 * SCALE)
        except subprocess.TimeoutExpired:
            self.process.kill()
            return "timeout"

    def restart(self):
        self.close()
        self.start()

    # ---- input
    def key(self, name, times=1, shift=False):
        key = f"shift+{name}" if shift else name
        if times == 1:
            xdotool("key", "--delay", "20", key)
        else:
            xdotool("key", "--repeat", str(times), "--delay", "10" if self.wine else "5", key)
        self.pause(0.4 if self.wine else 0.3)

    def on_screen(self, x, y):
        """A point of the layout's client area on the screen."""
        return self.client[0] + on_device(x), self.client[1] + on_device(y)

    def click(self, name):
        left, top, width, height = self.places[name]
        xdotool("mousemove", *(str(at) for at in self.on_screen(left + width // 2, top + height // 2)),
                "click", "1")
        self.pause(0.4 if self.wine else 0.3)

    def pause(self, seconds):
        time.sleep(seconds * SCALE)

    # ---- what the window shows
    def lamps(self):
        left, top = self.on_screen(*self.places["ledOff0"][:2])
        rows = self.screen.grab(left, top, math.ceil(17 * SCREEN_SCALE), math.ceil((32 * 7 + 17) * SCREEN_SCALE))
        return self.lamp_reader.all(lambda x, y: rows[y - top][x - left],
                                    {name: self.on_screen(*place[:2])
                                     for name, place in self.places.items() if name.startswith("ledOff")},
                                    SCREEN_SCALE)

    def counter(self):
        rows = self.screen.grab(*self.on_screen(*self.places["Label1"][:2]), math.ceil(120 * SCREEN_SCALE),
                                math.ceil(15 * SCREEN_SCALE))
        return hashlib.sha1(repr(rows).encode()).hexdigest()

    def readouts(self):
        return self.reader.readouts()

    def focused(self):
        return self.reader.focused()

    def value(self, name):
        return self.reader.value(name)

    def checked(self, name):
        return self.reader.checked(name)


def start_checks(program):
    """What only the platform's window shows: its place, its names and icon."""
    x, y, width, height = program.client
    if program.wine:
        # Without a window manager the client area stands inside the frame the
        # platform reserves: at 96 pixels per inch 4 pixels at the sides, 23 at
        # the top for the caption; on a denser screen the client area grows with
        # it and the frame as the platform draws it there.
        if SCREEN_SCALE == 1:
            expect("the window stands at 247, 261 with the outer size 631 x 347", (247, 261, 623, 320),
                   (x - 4, y - 23, width, height))
        else:
            expect("the client area is the layout's, scaled", tuple(map(on_device, (623, 320))), (width, height))
            expect("the window keeps its place at 247, 261", True, 247 < x < 247 + 16 and 261 < y < 261 + 64)
        # The task bar's button is the application's window, titled with the
        # application's title, which owns the form.
        found = subprocess.run(["xdotool", "search", "--name", f"^{TITLE}$"], capture_output=True, text=True)
        application = found.stdout.split()[0] if found.stdout.split() else None
        expect("the application's window carries the application's title", True, application is not None)
        transient = subprocess.run(["xprop", "-id", str(program.window), "WM_TRANSIENT_FOR"], capture_output=True,
                                   text=True).stdout
        expect("the form belongs to the application's window", f"window id # {int(application or 0):#x}",
               transient.split(": ")[-1].strip())
        return
    expect("the window stands at its place with its client area",
           tuple(map(on_device, (247, 261, 623, 320))), (x, y, width, height))

    def prop(name):
        return subprocess.run(["xprop", "-id", str(program.window), name], capture_output=True,
                              text=True).stdout.splitlines()[0]

    expect("the window carries its caption", f'_NET_WM_NAME(UTF8_STRING) = "{CAPTION}"', prop("_NET_WM_NAME"))
    expect("task bars show the application's title", f'_NET_WM_ICON_NAME(UTF8_STRING) = "{TITLE}"',
           prop("_NET_WM_ICON_NAME"))
    expect("the window shows the main icon", "_NET_WM_ICON(CARDINAL) = \tIcon (32 x 32):", prop("_NET_WM_ICON"))


def main():
    if sys.argv[1] == "wine":
        wine = True
        command, source_dir = [sys.argv[2], sys.argv[3]], sys.argv[5]
        reader = MsaaReader(sys.argv[2], sys.argv[4])
    else:
        from atspi_reader import AtspiReader
        wine = False
        command, source_dir = [sys.argv[2]], sys.argv[3]
        reader = AtspiReader()
    program = X11Program(command, source_dir, reader, wine)
    start_checks(program)
    scenario.run(program, expect)
    if not wine:
        # The program has no command line: Qt's own options change nothing.
        program.command = command + ["-reverse", "-qwindowtitle", "Other", "-qwindowgeometry", "200x100+0+0",
                                     "-stylesheet", "/dev/null"]
        program.start()
        expect("with Qt's options the window keeps its caption, place and size",
               tuple(map(on_device, (247, 261, 623, 320))), program.client)
        expect("with Qt's options the layout is not mirrored", scenario.START, program.lamps())
        expect("with Qt's options the program still ends with exit code 0", 0, program.close())
        if SCREEN_SCALE != 1:
            runs_at_one_millisecond(program)
    finish()


def runs_at_one_millisecond(program):
    """Ten seconds at 1 ms on a fresh start: the window keeps stepping and the program keeps running."""
    program.command = command_of(program)
    program.start()
    program.key("Tab", 9)
    program.key("Home")
    program.key("Tab", shift=True)
    program.key("space")
    counters = set()
    for _ in range(10):
        program.pause(1.0)
        counters.add(program.counter())
    program.key("space")
    expect("10 s at 1 ms: the program still runs", None, program.process.poll())
    expect("10 s at 1 ms: the step counter kept changing", True, len(counters) >= 5)
    expect("after 10 s at 1 ms the program ends with exit code 0", 0, program.close())


def command_of(program):
    """The program's command without Qt's options."""
    return program.command[:program.command.index("-reverse")] if "-reverse" in program.command else program.command


if __name__ == "__main__":
    main()
