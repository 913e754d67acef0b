#!/usr/bin/env python3
"""Small X11 helpers for the operator test, on libX11 through ctypes.

x11.py close WINDOW          asks the window to close, as a window manager's close button does
x11.py lamps X Y SOURCE_DIR   prints what each fan's lamp place shows, for a window
                             whose client area stands at X, Y: lit, unlit, empty or torn
x11.py digest X Y W H        prints a digest of the screen's pixels in that rectangle
"""
import ctypes
import hashlib
import os
import sys

x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XGetImage.restype = ctypes.c_void_p
x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                        ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x.XGetPixel.restype = ctypes.c_ulong
x.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XDestroyImage.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class Event(ctypes.Union):
    _fields_ = [("client", ClientMessage), ("pad", ctypes.c_long * 24)]


def close(display, window):
    """Asks the window to close, as a window manager's close button does."""
    event = Event()
    event.client.type = 33  # ClientMessage
    event.client.window = window
    event.client.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.client.format = 32
    event.client.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    x.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    x.XFlush(display)


def lamps(display, left, top, source_dir):
    """What each fan's lamp place shows, for a window whose client area stands at left, top."""
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "operator"))
    from lamps import Lamps
    from layout import places
    found = places(os.path.join(source_dir, "resources", "TForm1.form"))
    box_left, box_top = left + found["ledOff0"][0], top + found["ledOff0"][1]
    image = x.XGetImage(display, x.XDefaultRootWindow(display), box_left, box_top, 17, 32 * 7 + 17, 0xFFFFFFFF, 2)
    pixel = lambda col, row: x.XGetPixel(image, col - box_left, row - box_top) & 0xFFFFFF  # noqa: E731
    seen = Lamps(os.path.join(source_dir, "resources")).all(
        pixel, {name: (left + place[0], top + place[1]) for name, place in found.items()})
    x.XDestroyImage(image)
    return seen


def main():
    display = x.XOpenDisplay(None)
    if not display:
        sys.exit("no display")
    if sys.argv[1] == "close":
        close(display, int(sys.argv[2]))
    elif sys.argv[1] == "lamps":
        print(lamps(display, int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]))
    elif sys.argv[1] == "digest":
        left, top, width, height = (int(value) for value in sys.argv[2:6])
        image = x.XGetImage(display, x.XDefaultRootWindow(display), left, top, width, height, 0xFFFFFFFF, 2)
        pixels = bytes(x.XGetPixel(image, col, row) & 0xFF for row in range(height) for col in range(width))
        x.XDestroyImage(image)
        print(hashlib.sha1(pixels).hexdigest())


if __name__ == "__main__":
    main()
