#!/usr/bin/env python3
"""Writes mainicon.ico, and the same picture as varnolt.png for desktops that
take PNG icons, with varnolt-64.png and varnolt-128.png: the same pixels made
two and four times as large, each pixel a square, so that the 16-colour picture
stays crisp in software centres; varnolt-192.png and varnolt-512.png, six and
sixteen times as large, are the web page's icons when a browser installs it,
and varnolt-maskable-512.png is its icon for launchers that cut icons to a
shape of their own: the picture nine times as large on the window's face
colour, within the middle circle of four fifths of the width that every such
shape leaves whole. The icon is one 32 x 32 image in the 16 standard colours with a 1-bit
transparency mask, showing four tall blue office blocks with lit yellow windows,
cyan edges along their tops and left sides and navy shading on their right sides.
smallicon.ico is the same drawing made by hand at 16 x 16, for the window's
caption and the task bar: the platform would otherwise shrink the large one and
lose the edges of two of the blocks.

Usage: make_icon.py [output folder]   (default: the folder of this script)
"""
import os
import struct
import sys
import zlib

PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
NAVY, YELLOW, BLUE, CYAN = 4, 11, 12, 14
# The window's face colour, which only the maskable PNG uses, behind the picture.
FACE = len(PALETTE)
PNG_COLOURS = PALETTE + [(239, 239, 239)]


class Drawing:
    """The blocks at one size: each block's left and right column and top row,
    back to front, all standing on the row above the bottom one; how wide the
    shading is, and which pixels of a block's inside are lit windows."""

    def __init__(self, size, blocks, shade, window):
        self.size, self.blocks, self.shade, self.window = size, blocks, shade, window


LARGE = Drawing(32, [(13, 21, 1), (2, 10, 7), (21, 29, 5), (8, 17, 11)], 2,
                lambda x, y: y % 3 == 2 and x % 3 != 0)
SMALL = Drawing(16, [(6, 10, 0), (1, 5, 3), (10, 14, 2), (4, 8, 5)], 1,
                lambda x, y: y % 2 == 0 and x % 2 == 1)


def draw(drawing):
    size = drawing.size
    pixels = [[None] * size for _ in range(size)]  # None is transparent
    for left, right, top in drawing.blocks:
        for y in range(top, size - 1):
            for x in range(left, right + 1):
                if y == top or x == left:
                    colour = CYAN
                elif x > right - drawing.shade:
                    colour = NAVY
                elif drawing.window(x - left, y - top):
                    colour = YELLOW
                else:
                    colour = BLUE
                pixels[y][x] = colour
    return pixels


def icon(pixels):
    size = len(pixels)
    xor = bytearray()
    mask = bytearray()
    for row in reversed(pixels):  # bottom row first
        for x in range(0, size, 2):
            xor.append((row[x] or 0) << 4 | (row[x + 1] or 0))
        bits = 0
        for x in range(size):
            bits = bits << 1 | (row[x] is None)
        mask += (bits << (32 - size)).to_bytes(4, "big")  # each row a whole 32-bit word
    colours = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    # The image's height counts the colour image and the mask together.
    info = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    image = info + colours + bytes(xor) + bytes(mask)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def scaled(pixels, factor):
    return [[index for index in row for _ in range(factor)] for row in pixels for _ in range(factor)]


def on_face(pixels, size):
    """The pixels in the middle of a square of that size filled with the face colour."""
    offset = (size - len(pixels)) // 2
    canvas = [[FACE] * size for _ in range(size)]
    for y, row in enumerate(pixels):
        for x, index in enumerate(row):
            if index is not None:
                canvas[offset + y][offset + x] = index
    return canvas


def png(pixels):
    size = len(pixels)
    raw = bytearray()
    for row in pixels:
        raw.append(0)  # no filter
        for index in row:
            raw += bytes(PNG_COLOURS[index]) + b"\xff" if index is not None else bytes(4)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    pixels = draw(LARGE)
    with open(os.path.join(folder, "mainicon.ico"), "wb") as out:
        out.write(icon(pixels))
    with open(os.path.join(folder, "smallicon.ico"), "wb") as out:
        out.write(icon(draw(SMALL)))
    for name, factor in (("varnolt.png", 1), ("varnolt-64.png", 2), ("varnolt-128.png", 4),
                         ("varnolt-192.png", 6), ("varnolt-512.png", 16)):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(png(scaled(pixels, factor)))
    with open(os.path.join(folder, "varnolt-maskable-512.png"), "wb") as out:
        out.write(png(on_face(scaled(pixels, 9), 512)))


if __name__ == "__main__":
    main()
