#!/usr/bin/env python3
"""Writes the base64 text of a one-image icon (32-bit BGRA, with its AND mask) for a resource
library: a square of the size given, filled with one colour, framed in black, with a white
diagonal so that the pictures can be told apart in a screenshot.

Usage: mkicon.py SIZE RRGGBB
"""
import base64
import struct
import sys


def icon(size, rgb):
    r, g, b = rgb
    pixels = bytearray()
    for y in range(size - 1, -1, -1):  # bottom-up rows
        for x in range(size):
            edge = x in (0, size - 1) or y in (0, size - 1)
            diagonal = x == y
            colour = (0, 0, 0) if edge else (255, 255, 255) if diagonal else (r, g, b)
            pixels += bytes((colour[2], colour[1], colour[0], 255))
    mask_row = ((size + 31) // 32) * 4
    mask = bytes(mask_row * size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    image = header + bytes(pixels) + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), 6 + 16)
    return directory + entry + image


def main():
    size = int(sys.argv[1])
    value = int(sys.argv[2], 16)
    data = base64.b64encode(icon(size, ((value >> 16) & 255, (value >> 8) & 255, value & 255))).decode()
    lines = [data[i:i + 96] for i in range(0, len(data), 96)]
    print(lines[0])
    for line in lines[1:]:
        print("    " + line)


if __name__ == "__main__":
    main()
