#!/usr/bin/env python3
"""Writes the base64 texts of the Basic tab's booklet pictures (icons 63110 to 63113 of
models/KW-MF4500/kwmf4500lay.dll): 24x24 icons (32-bit BGRA with their AND masks), transparent
around the picture. Booklet off is one page with lines of text; on, an open booklet of two pages;
folded, the booklet closed on its spine; folded and stapled, the same with two staples on the
spine. The booklet list draws them in their own size, the click picture beside it 32 pixels
square.

Usage: mkbookleticons.py      (prints the four entries, to be put in place of the old ones)
"""
import base64
import struct

SIZE = 24
INK = (64, 64, 64)
PAPER = (255, 255, 255)
LINE = (40, 90, 200)
STAPLE = (200, 60, 30)


def page(canvas, left, top, right, bottom, lines=True):
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            edge = x in (left, right) or y in (top, bottom)
            canvas[y][x] = INK if edge else PAPER
    if lines:
        for y in range(top + 3, bottom - 1, 3):
            for x in range(left + 2, right - 1):
                canvas[y][x] = LINE


def picture(kind):
    canvas = [[None] * SIZE for _ in range(SIZE)]
    if kind == "off":
        page(canvas, 5, 1, 18, 22)
    elif kind == "on":
        page(canvas, 1, 4, 11, 19)
        page(canvas, 12, 4, 22, 19)
    else:
        # Closed on its spine (left): a cover with the back pages showing at its right edge.
        page(canvas, 7, 2, 20, 21, lines=False)
        page(canvas, 4, 3, 17, 22)
        for y in range(3, 23):
            canvas[y][4] = INK
            canvas[y][5] = INK
        if kind == "stapled":
            for top in (7, 15):
                for y in range(top, top + 3):
                    canvas[y][4] = STAPLE
                    canvas[y][5] = STAPLE
                    canvas[y][6] = STAPLE
    return canvas


def icon(canvas):
    pixels = bytearray()
    mask = bytearray()
    mask_row = ((SIZE + 31) // 32) * 4
    for y in range(SIZE - 1, -1, -1):  # bottom-up rows
        bits = 0
        for x in range(SIZE):
            colour = canvas[y][x]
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
    for number, kind in ((63110, "off"), (63111, "on"), (63112, "folded"), (63113, "stapled")):
        data = base64.b64encode(icon(picture(kind))).decode()
        lines = [data[i:i + 96] for i in range(0, len(data), 96)]
        print(f"{number} = base64:{lines[0]}")
        for line in lines[1:]:
            print("    " + line)


if __name__ == "__main__":
    main()
