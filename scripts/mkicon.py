#!/usr/bin/env python3
"""Writes the base64 text of a one-image icon (32-bit BGRA, with its AND mask) for a resource
library: a square of the size given, filled with one colour, framed in black, with a white
diagonal so that the pictures can be told apart in a screenshot. With TOP and BOTTOM (and
RIGHT), that many rows at the icon's top and bottom (and columns at its right) stay transparent
and the picture is what lies between them (for a list that draws the icon above its line's top,
close to its text).

Usage: mkicon.py SIZE RRGGBB [TOP BOTTOM [RIGHT]]
"""
import base64
import struct
import sys


def icon(size, rgb, top=0, bottom=0, right=0):
    r, g, b = rgb
    pixels = bytearray()
    mask = bytearray()
    mask_row = ((size + 31) // 32) * 4
    first, last = top, size - 1 - bottom
    for y in range(size - 1, -1, -1):  # bottom-up rows
        bits = 0
        for x in range(size):
            if not first <= y <= last or x > size - 1 - right:
                pixels += bytes((0, 0, 0, 0))
                bits |= 1 << (mask_row * 8 - 1 - x)
                continue
            edge = x in (0, size - 1 - right) or y in (first, last)
            diagonal = x == y - first
            colour = (0, 0, 0) if edge else (255, 255, 255) if diagonal else (r, g, b)
            pixels += bytes((colour[2], colour[1], colour[0], 255))
        mask += bits.to_bytes(mask_row, "big")
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    image = header + bytes(pixels) + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), 6 + 16)
    return directory + entry + image


def main():
    size = int(sys.argv[1])
    value = int(sys.argv[2], 16)
    top, bottom = (int(sys.argv[3]), int(sys.argv[4])) if len(sys.argv) > 4 else (0, 0)
    right = int(sys.argv[5]) if len(sys.argv) > 5 else 0
    colour = ((value >> 16) & 255, (value >> 8) & 255, value & 255)
    data = base64.b64encode(icon(size, colour, top, bottom, right)).decode()
    lines = [data[i:i + 96] for i in range(0, len(data), 96)]
    print(lines[0])
    for line in lines[1:]:
        print("    " + line)


if __name__ == "__main__":
    main()
