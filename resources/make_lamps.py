#!/usr/bin/env python3
"""Writes the unlit and lit lamp pictures, lamp_off.bmp and lamp_on.bmp: 32 x 16
pixel, 4-bit Windows bitmaps of 374 bytes, drawn from the pixel maps below.

Usage: make_lamps.py [output folder]   (default: the folder of this script)
"""
import os
import struct
import sys

# index: (red, green, blue)
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (127, 127, 127),
    (191, 191, 191), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]

# K black, M maroon, - olive (the transparent background), G grey, S silver,
# R red, W white.
INDEX = {"K": 0, "M": 1, "-": 3, "G": 7, "S": 8, "R": 9, "W": 15}

# Top row first: the lamp in columns 0 to 15, a grey-and-white drawing of it in
# columns 16 to 31.
UNLIT = [
    "-----KKKKK-----------GGGGG------",
    "---KKWWWSSKK-------GG-WWWWGG----",
    "--KWSGKKKGSSK-----G-WWGGG--WG---",
    "-KWSKKKKKKKSSK---G-WGGGGGGG--G--",
    "-KSKKKKKKKKKSK---GWGGGGGGGGG-GW-",
    "KWGKKKSSMKKKGSK-G-WGGGWWWGGGW-G-",
    "KWKKKSMMMMKKKSK-GWGGGWW---GGG-GW",
    "KWKKKMMMMMKKKGK-GWGGGW----GGGWGW",
    "KSKKKMMMMMKKKGK-GWGGGW----GGGWGW",
    "KSGKKKMMMKKKGGK-GW-GGG---GGGWWGW",
    "-KSKKKKKKKKKGK---G-GGGGGGGGGWG-W",
    "-KSSKKKKKKKGGK---GW-GGGGGGGWWGW-",
    "--KSSGKKKGGGK-----G--WGGGWWWG-W-",
    "---KKSSGGGKK-------GG--WWWGG-W--",
    "-----KKKKK----------WGGGGG-WW---",
    "----------------------WWWWW-----",
]

LIT = [
    "-----KKKKK-----------GGGGG------",
    "---KKWWWSSKK-------GG-WWWWGG----",
    "--KWSGKKKGSSK-----G-WWGGG--WG---",
    "-KWSKWRWRWKSSK---G-WGG---GG--G--",
    "-KSKWKKKKKWKSK---GWG--GGG--G-GW-",
    "KWGWKKWWRKKWGSK-G-WG-GWWWG-GW-G-",
    "KWKRKWRRMRKRKSK-GWG-GWW---G-G-GW",
    "KWKWKRRRRMKWKGK-GWG-GW----G-GWGW",
    "KSKRKRMRMMKRKGK-GWG-GW----G-GWGW",
    "KSGWKKRMMKKWGGK-GW-G-G---G-GWWGW",
    "-KSKWKKKKKWKGK---G-G--GGG--GWG-W",
    "-KSSKWRWRWKGGK---GW-GG---GGWWGW-",
    "--KSSGKKKGGGK-----G--WGGGWWWG-W-",
    "---KKSSGGGKK-------GG--WWWGG-W--",
    "-----KKKKK----------WGGGGG-WW---",
    "----------------------WWWWW-----",
]


def bitmap(rows):
    width, height = 32, 16
    pixels = bytearray()
    for row in reversed(rows):  # a BMP stores its bottom row first
        assert len(row) == width, row
        for x in range(0, width, 2):
            pixels.append(INDEX[row[x]] << 4 | INDEX[row[x + 1]])
    colours = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, len(pixels), 2834, 2834, 16, 0)
    offset = 14 + len(info) + len(colours)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return header + info + colours + bytes(pixels)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for name, rows in (("lamp_off.bmp", UNLIT), ("lamp_on.bmp", LIT)):
        data = bitmap(rows)
        assert len(data) == 374
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
