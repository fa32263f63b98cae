#!/usr/bin/env python3
"""Writes the base64 text of the image-settings sample bitmaps for a resource library (a packed
DIB as the library stores it, BITMAPFILEHEADER included):

  mkbmp.py palette   16 x 16 pixels at 8 bits, pixel (x, y) showing colour-table entry
                     y * 16 + x; entry i is (red i, green 255 - i, blue 7 i mod 256), the
                     entries 2-97 the picture's image, 98-113 its text, 114-127 its graphics
  mkbmp.py palette N the same picture with every pixel N x N pixels wide (the sample of the
                     colour pages)
  mkbmp.py rgb       8 x 8 pixels at 24 bits of one orange
  mkbmp.py ramp W H  W x H pixels at 24 bits going from black on the left to white on the
                     right (the brightness bars of the colour pages)
  mkbmp.py scene W H RRGGBB
                     W x H pixels at 8 bits of a small sample picture framed in black: a sky
                     in the colour over hills with a sun and a house, the colours mixed with
                     it (all grey for a grey colour): the image-type pictures
  mkbmp.py cut W H left|top|right none|face|bleed
                     W x H pixels at 24 bits of a bound book from above: the page in grey
                     outline, its spine in blue on the binding side and the trimmed edges as red
                     dashes (none; the fore edge; the three open edges): the cut-method pictures
  mkbmp.py logo W H  W x H pixels at 24 bits of the maker's logo: "KW" in white on blue over
                     an orange line (the logo of the Paper/Output tab)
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


def ramp(width, height):
    row = b"".join(bytes((x * 255 // (width - 1),) * 3) for x in range(width))
    return dib(width, height, 24, b"", [row] * height)


def scene(width, height, value):
    tint = (value >> 16, (value >> 8) & 255, value & 255)
    grey = tint[0] == tint[1] == tint[2]

    def mix(colour, share):
        mixed = [round(c * (1 - share) + t * share) for c, t in zip(colour, tint)]
        if grey:
            level = round(sum(mixed) / 3)
            mixed = [level] * 3
        return bytes((mixed[2], mixed[1], mixed[0], 0))

    white = (255, 255, 255)
    # 0 frame, 1-3 sky from light to the colour, 4 sun, 5-6 hills, 7 house, 8 roof, 9 window
    table = (bytes(4) + mix(white, 0.35) + mix(white, 0.65) + mix(white, 0.9) + mix((255, 214, 0), 0.2) +
             mix((70, 160, 60), 0.25) + mix((40, 110, 40), 0.25) + mix((235, 225, 200), 0.15) +
             mix((180, 40, 30), 0.2) + mix((60, 60, 90), 0.1))
    sun_x, sun_y, sun_r = width * 3 // 4, height // 4, max(2, height // 7)
    house = (width // 5, width // 5 + width // 4, height * 11 // 20)
    rows = []
    for y in range(height - 1, -1, -1):  # a DIB's rows go from the bottom up
        row = bytearray()
        for x in range(width):
            hill = height * 3 // 5 + round(2 * ((x - width / 2) / width) ** 2 * height / 3)
            if x in (0, width - 1) or y in (0, height - 1):
                entry = 0
            elif house[0] <= x < house[1] and house[2] <= y < hill + 2:
                inner = (house[0] + 2 <= x < house[0] + 4 and house[2] + 2 <= y < house[2] + 4)
                entry = 9 if inner else 7
            elif house[0] <= x < house[1] and house[2] - (house[1] - house[0]) // 2 + abs(
                    x - (house[0] + house[1] - 1) / 2) <= y < house[2]:
                entry = 8
            elif y >= hill:
                entry = 6 if (y - hill) > 2 else 5
            elif (x - sun_x) ** 2 + (y - sun_y) ** 2 <= sun_r ** 2:
                entry = 4
            else:
                entry = 1 + min(2, 3 * y // max(1, hill))
            row.append(entry)
        rows.append(bytes(row))
    return dib(width, height, 8, table, rows)


def cut(width, height, position, method):
    white, outline, spine, trim = (bytes((0xFF, 0xFF, 0xFF)), bytes((0x80, 0x80, 0x80)), bytes((0xB0, 0x40, 0x10)),
                                   bytes((0x20, 0x20, 0xE0)))
    background = bytes((0xF0, 0xF0, 0xF0))
    # The edges of the page by name, each as a test of (x, y) one pixel inside the outline.
    left, right, top, bottom = 2, width - 3, 2, height - 3
    edges = {"left": lambda x, y: x == left, "right": lambda x, y: x == right,
             "top": lambda x, y: y == top, "bottom": lambda x, y: y == bottom}
    fore = {"left": "right", "right": "left", "top": "bottom"}[position]
    trimmed = {"none": [], "face": [fore], "bleed": [e for e in edges if e != position]}[method]
    rows = []
    for y in range(height - 1, -1, -1):
        row = b""
        for x in range(width):
            inside = left - 1 <= x <= right + 1 and top - 1 <= y <= bottom + 1
            on_outline = inside and (x in (left - 1, right + 1) or y in (top - 1, bottom + 1))
            if not inside:
                colour = background
            elif edges[position](x, y) or on_outline and edges[position](x + (x == left - 1) - (x == right + 1),
                                                                          y + (y == top - 1) - (y == bottom + 1)):
                colour = spine
            elif on_outline:
                colour = outline
            elif any(edges[e](x, y) for e in trimmed) and (x + y) % 3 != 2:
                colour = trim
            else:
                colour = white
            row += colour
        rows.append(row)
    return dib(width, height, 24, b"", rows)


def logo(width, height):
    blue, white, orange = bytes((0xA0, 0x3C, 0x10)), bytes((0xFF, 0xFF, 0xFF)), bytes((0x00, 0x8C, 0xFF))
    top, bottom = height // 6, height * 3 // 4  # the letters' rows, from the top
    size = bottom - top
    k_left = width // 2 - size - 2
    w_left = width // 2 + 1

    def letter(x, y):
        if not top <= y < bottom:
            return False
        row = y - top
        # K: a stem and two arms meeting at its middle
        if k_left <= x < k_left + 3:
            return True
        arm = k_left + 3 + abs(row - size // 2) * (size - 3) // max(1, size // 2)
        if arm - 2 <= x <= arm and x < k_left + size:
            return True
        # W: four strokes through its five corners
        span = size + 2
        corners = [(w_left + span * i / 4, (0, size - 1, size // 3, size - 1, 0)[i]) for i in range(5)]
        for (x0, y0), (x1, y1) in zip(corners, corners[1:]):
            dx, dy = x1 - x0, y1 - y0
            t = max(0.0, min(1.0, ((x - x0) * dx + (row - y0) * dy) / (dx * dx + dy * dy)))
            if (x - x0 - t * dx) ** 2 + (row - y0 - t * dy) ** 2 <= 1.0:
                return True
        return False

    rows = []
    for y in range(height - 1, -1, -1):
        if height - height // 6 <= y < height - height // 12:
            rows.append(orange * width)
            continue
        rows.append(b"".join(white if letter(x, y) else blue for x in range(width)))
    return dib(width, height, 24, b"", rows)


def main():
    if sys.argv[1] == "ramp":
        picture = ramp(int(sys.argv[2]), int(sys.argv[3]))
    elif sys.argv[1] == "cut":
        picture = cut(int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], sys.argv[5])
    elif sys.argv[1] == "logo":
        picture = logo(int(sys.argv[2]), int(sys.argv[3]))
    elif sys.argv[1] == "scene":
        picture = scene(int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4], 16))
    elif sys.argv[1] == "palette" and len(sys.argv) > 2:
        picture = palette(int(sys.argv[2]))
    else:
        picture = {"palette": palette, "rgb": rgb}[sys.argv[1]]()
    data = base64.b64encode(picture).decode()
    lines = [data[i:i + 96] for i in range(0, len(data), 96)]
    print(lines[0])
    for line in lines[1:]:
        print("    " + line)


if __name__ == "__main__":
    main()
