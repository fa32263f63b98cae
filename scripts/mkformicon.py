#!/usr/bin/env python3
"""Writes the custom paper forms list's shared-form icon into models/KW-MF4500: a 13x13 icon
(32-bit BGRA with its AND mask), transparent but for two overlapping pages, a blue one behind a
white one with two lines of text, so that a form every user shares stands out in the list.

Usage: mkformicon.py MODELS_FOLDER
"""
import os
import struct
import sys

SIZE = 13
BACK = (4, 0, 12, 9)    # left, top, right, bottom (inclusive)
FRONT = (0, 3, 8, 12)


def inside(box, x, y):
    return box[0] <= x <= box[2] and box[1] <= y <= box[3]


def edge(box, x, y):
    return x in (box[0], box[2]) or y in (box[1], box[3])


def pixel(x, y):
    if inside(FRONT, x, y):
        if edge(FRONT, x, y):
            return (64, 64, 64)
        if y in (FRONT[1] + 3, FRONT[1] + 5) and FRONT[0] + 2 <= x <= FRONT[2] - 2:
            return (128, 128, 128)
        return (255, 255, 255)
    if inside(BACK, x, y):
        return (30, 80, 170) if edge(BACK, x, y) else (120, 170, 230)
    return None


def icon():
    pixels = bytearray()
    mask = bytearray()
    mask_row = ((SIZE + 31) // 32) * 4
    for y in range(SIZE - 1, -1, -1):  # bottom-up rows
        bits = 0
        for x in range(SIZE):
            colour = pixel(x, y)
            if colour is None:
                pixels += bytes((0, 0, 0, 0))
                bits |= 1 << (mask_row * 8 - 1 - x)
            else:
                pixels += bytes((colour[2], colour[1], colour[0], 255))
        mask += bits.to_bytes(mask_row, "big")
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    image = header + bytes(pixels) + bytes(mask)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), 6 + 16)
    return directory + entry + image


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with open(os.path.join(sys.argv[1], "KW-MF4500", "kwmf4500_commonform.ico"), "wb") as out:
        out.write(icon())


if __name__ == "__main__":
    main()
