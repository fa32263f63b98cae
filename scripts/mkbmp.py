#!/usr/bin/env python3
"""Writes the base64 text of the image-settings sample bitmaps for a resource library (a packed
DIB as the library stores it, BITMAPFILEHEADER included):

  mkbmp.py palette   16 x 16 pixels at 8 bits, pixel (x, y) showing colour-table entry
                     y * 16 + x; entry i is (red i, green 255 - i, blue 7 i mod 256), the
                     entries 2-97 the picture's image, 98-113 its text, 114-127 its graphics
  mkbmp.py palette N the same picture with every pixel N x N pixels wide (the sample of the
                     colour pages)
  mkbmp.py rgb       8 x 8 pixels at 24 bits of one orange
  mkbmp.py solid W H RRGGBB
                     W x H pixels at 24 bits of one colour framed in black (the cut-method
                     pictures)
  mkbmp.py box W H RRGGBB
                     the same at 8 bits with a colour table of two entries (black and the
                     colour): the image-type pictures, small in the library
  mkbmp.py ramp W H  W x H pixels at 24 bits going from black on the left to white on the
                     right (the brightness bars of the colour pages)
"""
import base64
import struct
import sys


def dib(width, height, bits, table, rows):
    stride = ((width * bits + 31) // 32) * 4
    pixels = b"".join(row + bytes(stride - len(row)) for row in rows)
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(pixels), 2835, 2835,
                         len(table) // 4, 0)
    body = header + table + pixels
    return struct.pack("<2sIHHI", b"BM", 14 + len(body), 0, 0, 14 + 40 + len(table)) + body


def palette(scale=1):
    table = b""
    for i in range(256):
        blue = (i * 7) % 256
        if blue == 255 - i:
            blue ^= 1
        table += bytes((blue, 255 - i, i, 0))
    rows = [bytes(y * 16 + x // scale for x in range(16 * scale)) for y in range(15, -1, -1) for _ in range(scale)]
    return dib(16 * scale, 16 * scale, 8, table, rows)


def rgb():
    rows = [bytes((0x20, 0x80, 0xF0)) * 8 for _ in range(8)]
    return dib(8, 8, 24, b"", rows)


def solid(width, height, value):
    colour = bytes((value & 255, (value >> 8) & 255, value >> 16))
    rows = []
    for y in range(height):
        edge_row = y in (0, height - 1)
        rows.append(b"".join(b"\0\0\0" if edge_row or x in (0, width - 1) else colour for x in range(width)))
    return dib(width, height, 24, b"", rows)


def box(width, height, value):
    table = bytes((0, 0, 0, 0, value & 255, (value >> 8) & 255, value >> 16, 0))
    rows = []
    for y in range(height):
        edge_row = y in (0, height - 1)
        rows.append(bytes(0 if edge_row or x in (0, width - 1) else 1 for x in range(width)))
    return dib(width, height, 8, table, rows)


def ramp(width, height):
    row = b"".join(bytes((x * 255 // (width - 1),) * 3) for x in range(width))
    return dib(width, height, 24, b"", [row] * height)


def main():
    if sys.argv[1] == "ramp":
        picture = ramp(int(sys.argv[2]), int(sys.argv[3]))
    elif sys.argv[1] == "box":
        picture = box(int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4], 16))
    elif sys.argv[1] == "palette" and len(sys.argv) > 2:
        picture = palette(int(sys.argv[2]))
    elif sys.argv[1] == "solid":
        picture = solid(int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4], 16))
    else:
        picture = {"palette": palette, "rgb": rgb}[sys.argv[1]]()
    data = base64.b64encode(picture).decode()
    lines = [data[i:i + 96] for i in range(0, len(data), 96)]
    print(lines[0])
    for line in lines[1:]:
        print("    " + line)


if __name__ == "__main__":
    main()
