#!/usr/bin/env python3
"""Small X11 helpers for the operator test, on libX11 through ctypes.

x11.py close WINDOW          asks the window to close, as a window manager's close button does
x11.py lamps X Y RESOURCES    prints what each fan's lamp place shows, for a window
                             whose client area stands at X, Y: lit, unlit or empty
x11.py digest X Y W H        prints a digest of the screen's pixels in that rectangle
"""
import ctypes
import hashlib
import struct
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


def main():
    display = x.XOpenDisplay(None)
    if not display:
        sys.exit("no display")
    if sys.argv[1] == "close":
        window = int(sys.argv[2])
        event = Event()
        event.client.type = 33  # ClientMessage
        event.client.window = window
        event.client.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.client.format = 32
        event.client.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        x.XSendEvent(display, window, 0, 0, ctypes.byref(event))
        x.XFlush(display)
    elif sys.argv[1] == "lamps":
        print(" ".join(lamps(display, int(sys.argv[2]), int(sys.argv[3]), sys.argv[4])))
    elif sys.argv[1] == "digest":
        left, top, width, height = (int(value) for value in sys.argv[2:6])
        image = x.XGetImage(display, x.XDefaultRootWindow(display), left, top, width, height, 0xFFFFFFFF, 2)
        pixels = bytes(x.XGetPixel(image, col, row) & 0xFF for row in range(height) for col in range(width))
        x.XDestroyImage(image)
        print(hashlib.sha1(pixels).hexdigest())


def bitmap(path):
    """The pixels of a 4-bit BMP, top row first, as RGB integers."""
    data = open(path, "rb").read()
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    palette = [data[54 + 4 * i + 2] << 16 | data[54 + 4 * i + 1] << 8 | data[54 + 4 * i] for i in range(16)]
    stride = (width // 2 + 3) // 4 * 4
    rows = []
    for y in range(height):
        row = data[offset + (height - 1 - y) * stride:][:stride]
        rows.append([palette[row[i // 2] >> (4 if i % 2 == 0 else 0) & 15] for i in range(width)])
    return rows


def expected(picture, background):
    """What a 17 x 17 lamp image shows of a picture: olive and the row below it are background."""
    clear = picture[-1][0]
    return [[background if y >= len(picture) or picture[y][x] == clear else picture[y][x] for x in range(17)]
            for y in range(17)]


def lamps(display, left, top, resources):
    box_left, box_top = left + 544, top + 24
    image = x.XGetImage(display, x.XDefaultRootWindow(display), box_left, box_top, 65, 281, 0xFFFFFFFF, 2)
    pixel = lambda col, row: x.XGetPixel(image, col, row) & 0xFFFFFF
    background = pixel(45, 24)
    lit = expected(bitmap(resources + "/lamp_on.bmp"), background)
    unlit = expected(bitmap(resources + "/lamp_off.bmp"), background)
    empty = [[background] * 17 for _ in range(17)]
    seen = []
    for fan in range(8):
        shown = [[pixel(8 + col, 24 + 32 * fan + row) for col in range(17)] for row in range(17)]
        seen.append("lit" if shown == lit else "unlit" if shown == unlit else "empty" if shown == empty else "wrong")
    return seen


if __name__ == "__main__":
    main()
