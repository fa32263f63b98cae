#!/usr/bin/env python3
"""Writes the saved settings' icons into models/KW-MF4500 (32-bit BGRA with their AND masks), a
page each: a user's entry gets a white page with blue lines and a grey corner, each predefined
one a page with a corner of its own colour (the settings of a new printer orange, the previous
settings green, the other predefined ones blue).

- kwmf4500_favuser.ico, kwmf4500_favpreset.ico, kwmf4500_favprevious.ico, kwmf4500_favcool.ico
  ("*Bitmap:"): 32x32, transparent but for a small
  page in the top-left corner. The editor's list and the Paper/Output tab's list draw them at the
  system icon size 2 (or 1) pixels left of and above a row the height of a line of text: the
  page stays on the row and left of the name.
- the same names with a 2 ("*Bitmap2:"): 32x32 with a larger page in the
  top-left corner, for the lists with 26-pixel rows (Basic and Tray/Output tabs), which load an
  icon at the system icon size and draw it 4 pixels in and 1 below a row's top: the page stays
  on the row and left of the name.

Usage: mkfavicons.py MODELS_FOLDER
"""
import os
import struct
import sys

FOLD = 3
# name, icon size, the page's columns and rows (inclusive), its line rows (from its top), accent
SMALL = ((4, 2, 13, 12), (3, 5, 7))
LARGE = ((2, 0, 19, 22), (5, 9, 13, 17))
ACCENTS = (("favuser", None), ("favpreset", (240, 140, 30)), ("favprevious", (60, 170, 80)),
           ("favcool", (60, 140, 220)))
ICONS = tuple(("kwmf4500_%s%s.ico" % (name, suffix), 32, shape[0], shape[1], accent)
              for name, accent in ACCENTS for suffix, shape in (("", SMALL), ("2", LARGE)))


def pixel(x, y, page, lines, accent):
    left, top, right, bottom = page
    if not (left <= x <= right and top <= y <= bottom):
        return None
    corner = x > right - FOLD and y < top + FOLD
    if corner and x - (right - FOLD) > y - top:
        return None  # cut off by the fold
    if x in (left, right) or y in (top, bottom) or (corner and x - (right - FOLD) == y - top):
        return (64, 64, 64)
    if corner:
        return accent or (200, 200, 200)
    if y - top in lines and left + 2 <= x <= right - 2:
        return (40, 90, 200)
    return (255, 255, 255)


def icon(size, page, lines, accent):
    pixels = bytearray()
    mask = bytearray()
    mask_row = ((size + 31) // 32) * 4
    for y in range(size - 1, -1, -1):  # bottom-up rows
        bits = 0
        for x in range(size):
            colour = pixel(x, y, page, lines, accent)
            if colour is None:
                pixels += bytes((0, 0, 0, 0))
                bits |= 1 << (mask_row * 8 - 1 - x)
            else:
                pixels += bytes((colour[2], colour[1], colour[0], 255))
        mask += bits.to_bytes(mask_row, "big")
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    image = header + bytes(pixels) + bytes(mask)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), 6 + 16)
    return directory + entry + image


def main():
    folder = os.path.join(sys.argv[1], "KW-MF4500")
    for name, size, page, lines, accent in ICONS:
        with open(os.path.join(folder, name), "wb") as out:
            out.write(icon(size, page, lines, accent))


if __name__ == "__main__":
    main()
