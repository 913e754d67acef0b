"""The fan lamps as the screen shows them: each lamp place's 17 x 17 pixels
against the window's own bitmaps, lit (the lit lamp over the unlit one), unlit,
empty (only the background) or torn (anything else: half of one frame and half
of another)."""

import os
import struct

LAMP_SIZE = 17


def read_bmp(path):
    """A 4-bit BMP as rows of 0xRRGGBB, top row first, and its transparent
    colour (the bottom-left one)."""
    data = open(path, "rb").read()
    pixels_at = struct.unpack("<I", data[10:14])[0]
    header, width, height = struct.unpack("<Iii", data[14:26])
    palette = [struct.unpack("<BBBx", data[14 + header + 4 * i:18 + header + 4 * i]) for i in range(16)]
    row_bytes = (width * 4 + 31) // 32 * 4
    rows = []
    for y in range(height):
        row = data[pixels_at + (height - 1 - y) * row_bytes:]
        rows.append([palette[(row[x // 2] >> (0 if x % 2 else 4)) & 15] for x in range(width)])
    rows = [[r << 16 | g << 8 | b for (b, g, r) in row] for row in rows]
    return rows, rows[-1][0]


class Lamps:
    def __init__(self, resources):
        self.on = read_bmp(os.path.join(resources, "lamp_on.bmp"))
        self.off = read_bmp(os.path.join(resources, "lamp_off.bmp"))

    def state(self, pixel, left, top, scale=1):
        """What pixel(x, y) shows at the lamp place whose top-left corner is left, top, on a screen of
        scale pixels to one of the layout. Each of the picture's pixels is read in the middle of the
        screen's pixels it became; at a whole scale every one of those must show it, so that a lamp
        smoothed or drawn at another size is torn."""
        size = int(LAMP_SIZE * scale)

        def layout_pixel(x, y):
            return pixel(left + int((x + 0.5) * scale), top + int((y + 0.5) * scale))

        background = layout_pixel(LAMP_SIZE - 1, LAMP_SIZE - 1)
        seen = [layout_pixel(x, y) for y in range(LAMP_SIZE) for x in range(LAMP_SIZE)]
        if scale == int(scale) and any(pixel(left + x, top + y) != seen[int(y // scale) * LAMP_SIZE + int(x // scale)]
                                       for y in range(size) for x in range(size)):
            return "torn"
        for state, layers in (("lit", (self.off, self.on)), ("unlit", (self.off,)), ("empty", ())):
            if seen == self.composite(background, layers):
                return state
        return "torn"

    @staticmethod
    def composite(background, layers):
        shown = []
        for y in range(LAMP_SIZE):
            for x in range(LAMP_SIZE):
                colour = background
                for rows, clear in layers:
                    if y < len(rows) and x < len(rows[0]) and rows[y][x] != clear:
                        colour = rows[y][x]
                shown.append(colour)
        return shown

    def all(self, pixel, places, scale=1):
        """The eight lamp places, fan 0 first, as one line."""
        return " ".join(self.state(pixel, *places[f"ledOff{fan}"][:2], scale) for fan in range(8))
