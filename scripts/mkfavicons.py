#!/usr/bin/env python3
"""Writes the saved-settings editor's list icons into models/KW-MF4500: a 32x32 icon (32-bit
BGRA with its AND mask) that is transparent but for a small page in its top-left corner, where
the list draws it beside an entry's name (2 pixels left of and above the row). A user's entry
gets a white page with blue lines, a predefined one a page with an orange corner.

Usage: mkfavicons.py MODELS_FOLDER
"""
import os
import struct
import sys

SIZE = 32
# The page: columns 4 to 13, rows 2 to 13 of the icon (the row's first 12 pixels once drawn).
LEFT, TOP, RIGHT, BOTTOM = 4, 2, 13, 13
FOLD = 3


def pixel(x, y, accent):
    if not (LEFT <= x <= RIGHT and TOP <= y <= BOTTOM):
        return None
    corner = x > RIGHT - FOLD and y < TOP + FOLD
    if corner and x - (RIGHT - FOLD) > y - TOP:
        return None  # cut off by the fold
    if x in (LEFT, RIGHT) or y in (TOP, BOTTOM) or (corner and x - (RIGHT - FOLD) == y - TOP):
        return (64, 64, 64)
    if corner:
        return accent or (200, 200, 200)
    if y in (TOP + 4, TOP + 6, TOP + 8) and LEFT + 2 <= x <= RIGHT - 2:
        return (40, 90, 200)
    return (255, 255, 255)


def icon(accent):
    pixels = bytearray()
    mask = bytearray()
    mask_row = ((SIZE + 31) // 32) * 4
    for y in range(SIZE - 1, -1, -1):  # bottom-up rows
        bits = 0
        for x in range(SIZE):
            colour = pixel(x, y, accent)
            if colour is None:
                pixels += bytes((0, 0, 0, 0))
                bits |= 1 << (SIZE - 1 - x)
            else:
                pixels += bytes((colour[2], colour[1], colour[0], 255))
        mask += bits.to_bytes(mask_row, "big")
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    image = header + bytes(pixels) + bytes(mask)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), 6 + 16)
    return directory + entry + image


def main():
    folder = os.path.join(sys.argv[1], "KW-MF4500")
    for name, accent in (("kwmf4500_favuser.ico", None), ("kwmf4500_favpreset.ico", (240, 140, 30))):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(icon(accent))


if __name__ == "__main__":
    main()
