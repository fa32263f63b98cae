#!/usr/bin/env python3
"""Writes the [bitmaps] block of the special-pages move buttons' pictures for the KW-MF4500 layout
library (kwmf4500lay.dll): 16 x 16 pixels at 24 bits, magenta (FF00FF) transparent.

  60450 / 60451  an arrow up (towards the front of the list) / down, dark blue: the move can be
                 made
  54448 / 54449  the same arrows in grey: the move cannot be made

Usage: mkspmovepics.py > block.txt (then put the block at the end of the library)
"""
import base64
import struct

SIZE = 16
MAGENTA = (0xFF, 0x00, 0xFF)
BLUE = (0x1E, 0x3C, 0x9C)
GREY = (0xA0, 0xA0, 0xA0)


def dib(pixels):
    """A packed 24-bit DIB (file header included) of the rows, top row first."""
    stride = ((SIZE * 24 + 31) // 32) * 4
    data = b""
    for row in reversed(pixels):  # bottom-up
        line = b"".join(struct.pack("<BBB", b, g, r) for (r, g, b) in row)
        data += line + bytes(stride - len(line))
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 14 + 40) + header + data


def arrow(colour, up):
    """A triangle head over a shaft, pointing up (or down, mirrored)."""
    rows = [[MAGENTA] * SIZE for _ in range(SIZE)]
    for y in range(2, 9):  # the head: rows 2 to 8, widening by one pixel a side a row
        half = y - 2
        for x in range(7 - half, 9 + half):
            if 0 <= x < SIZE:
                rows[y][x] = colour
    for y in range(9, 14):  # the shaft
        for x in range(6, 10):
            rows[y][x] = colour
    return rows if up else list(reversed(rows))


PICTURES = [
    (60450, BLUE, True),
    (60451, BLUE, False),
    (54448, GREY, True),
    (54449, GREY, False),
]


def main():
    print("# The special-pages move buttons (scripts/mkspmovepics.py): 60450/60451 up and down,")
    print("# 54448/54449 the same when the move cannot be made.")
    print("[bitmaps]")
    for number, colour, up in PICTURES:
        print(f"{number} = base64:{base64.b64encode(dib(arrow(colour, up))).decode()}")


if __name__ == "__main__":
    main()
