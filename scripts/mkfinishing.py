#!/usr/bin/env python3
"""Writes the KW-MF4500 finishing library (kwmf4500fin.dll): the finishing dialog templates and the
finishing preview's pictures.

Every picture is a 4-bit bitmap whose magenta pixels are transparent. The sheets, marks and icons
the preview names are drawn as they look; the page-image, duplex, poster and booklet groups
(from 24300 to 25533, four pictures a group that the group's rows share) are drawn by one rule:
the pages of the layout on a portrait or landscape sheet, in the group's colour. Usage: mkfinishing.py OUTPUT_LIBRARY
"""
import base64
import struct
import sys

MAGENTA, WHITE, BLACK, GREY, LIGHTGREY, BLUE, RED, ORANGE, GREEN, LIGHTBLUE = range(10)
PALETTE = [0xFF00FF, 0xFFFFFF, 0x000000, 0x808080, 0xC0C0C0, 0x0050C8, 0xD02020, 0xF0A000, 0x20A040, 0xA0C8F0]


class Canvas:
    def __init__(self, w, h, fill=MAGENTA):
        self.w, self.h = w, h
        self.px = [fill] * (w * h)

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y * self.w + x] = c

    def fill(self, x, y, w, h, c):
        for j in range(y, y + h):
            for i in range(x, x + w):
                self.set(i, j, c)

    def frame(self, x, y, w, h, c):
        for i in range(x, x + w):
            self.set(i, y, c)
            self.set(i, y + h - 1, c)
        for j in range(y, y + h):
            self.set(x, j, c)
            self.set(x + w - 1, j, c)

    def bmp(self):
        stride = ((self.w * 4 + 31) // 32) * 4
        rows = []
        for y in range(self.h - 1, -1, -1):
            row = bytearray(stride)
            for x in range(self.w):
                c = self.px[y * self.w + x]
                row[x // 2] |= c << 4 if x % 2 == 0 else c
            rows.append(bytes(row))
        data = b"".join(rows)
        palette = b"".join(struct.pack("<BBBB", p & 0xFF, (p >> 8) & 0xFF, p >> 16, 0) for p in PALETTE + [0] * 6)
        header = struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 4, 0, len(data), 3780, 3780, 16, 0)
        offset = 14 + len(header) + len(palette)
        return b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset) + header + palette + data


# ---- the pictures the preview names --------------------------------------------------------------

def sheet(landscape):
    c = Canvas(66 if landscape else 48, 48 if landscape else 66)
    c.fill(0, 0, c.w, c.h, WHITE)
    c.frame(0, 0, c.w, c.h, BLACK)
    return c


def mark(w, h, colour):
    c = Canvas(w, h)
    c.fill(0, 0, w, h, colour)
    return c


def staple(number):
    # Eighteen marks around the page area: the number picks the place and the slant.
    c = Canvas(100, 110)
    k = number - 23804
    x = 16 + (k % 6) * 10
    y = 8 + (k // 6) * 30
    if k % 2:
        c.fill(x, y, 8, 2, BLACK)
    else:
        c.fill(x, y, 2, 8, BLACK)
    return c


def punch(number):
    c = Canvas(100, 110)
    k = number - 23822
    holes = 2 + k % 3
    vertical = (k // 3) % 2 == 0
    for h in range(holes):
        if vertical:
            c.fill(18, 20 + h * 12, 4, 4, BLACK)
        else:
            c.fill(20 + h * 12, 10, 4, 4, BLACK)
    return c


def book(landscape, printed):
    c = Canvas(70 if landscape else 50, 50 if landscape else 70)
    c.fill(0, 0, c.w, c.h, LIGHTBLUE if printed else WHITE)
    c.frame(0, 0, c.w, c.h, BLACK)
    c.fill(0, 0, 4 if not landscape else c.w, c.h if not landscape else 4, GREY)
    return c


def icon(number, colour, glyph):
    c = Canvas(32, 32)
    c.fill(2, 2, 28, 28, WHITE)
    c.frame(2, 2, 28, 28, GREY)
    glyph(c, number, colour)
    return c


def orientation_glyph(c, number, colour):
    k = number - 24157
    if k // 4:
        c.frame(6, 10, 20, 14, BLACK)
    else:
        c.frame(9, 6, 14, 20, BLACK)
    for r in range(k % 4):
        c.fill(24, 24 - r * 3, 3, 2, colour)


def bars_glyph(c, number, colour):
    k = number % 8
    for i in range(k % 4 + 1):
        c.fill(6, 6 + i * 5, 20, 3, colour)


def pattern():
    c = Canvas(8, 8, LIGHTGREY)
    for i in range(0, 8, 2):
        c.set(i, i, WHITE)
    return c


# ---- the groups drawn by rule --------------------------------------------------------------------

GROUPS = [  # first, count, colour, pages of the layout
    (24300, 4, BLACK, 1), (24310, 16, BLACK, 2), (24330, 96, BLACK, 4), (24430, 32, BLACK, 9), (24470, 8, BLACK, 32),
    (24480, 4, BLUE, 1), (24490, 48, BLUE, 2), (24540, 32, GREY, 32), (24580, 16, GREY, 1), (24600, 160, GREY, 2),
    (24760, 160, GREY, 9), (24920, 16, LIGHTBLUE, 1), (24940, 160, LIGHTBLUE, 2), (25100, 160, LIGHTBLUE, 9),
    (25260, 32, ORANGE, 4), (25300, 8, RED, 4), (25310, 4, ORANGE, 3), (25320, 4, GREEN, 2), (25330, 4, RED, 1),
    (25340, 8, GREEN, 2), (25350, 32, BLACK, 2), (25390, 32, BLUE, 2), (25430, 16, BLACK, 4), (25450, 32, BLACK, 8),
    (25490, 32, BLACK, 16), (25530, 4, RED, 1),
]


def ruled(first, index, colour, pages):
    # The page area (79,7): the row's low bits turn the sheet and move the pages a little, so
    # that every row of a group looks different.
    c = Canvas(100, 110)
    landscape = (index >> 1) % 2 == 1
    sx, sy, sw, sh = (8, 20, 66, 48) if landscape else (16, 8, 48, 66)
    cols = {1: 1, 2: 2, 3: 3, 4: 2, 8: 4, 9: 3, 16: 4, 32: 8}[pages]
    rows = max(1, pages // cols) if pages != 3 else 1
    pw, ph = (sw - 4) // cols, (sh - 4) // rows
    shift = index % 2
    for r in range(rows):
        for q in range(cols):
            x, y = sx + 2 + q * pw + shift, sy + 2 + r * ph + shift
            if colour in (BLACK, GREY, RED):
                c.frame(x, y, max(pw - 1, 2), max(ph - 1, 2), colour)
            else:
                c.fill(x + 1, y + 1, max(pw - 3, 1), max(ph - 3, 1), colour)
    return c


def pictures():
    out = {23301: sheet(False), 23302: sheet(True)}
    for n in range(23796, 23804):
        out[n] = mark(8, 8, GREY)
    for n in range(23804, 23822):
        out[n] = staple(n)
    for n in range(23822, 23834):
        out[n] = punch(n)
    for n, landscape, printed in [(28415, False, False), (28700, False, True), (28416, False, False),
                                  (28701, False, True), (28417, True, False), (28702, True, True)]:
        out[n] = book(landscape, printed)
    for n in range(24157, 24165):
        out[n] = icon(n, BLUE, orientation_glyph)
    for n in range(24165, 24256):
        colour = [GREEN, ORANGE, RED, BLUE][n % 4]
        out[n] = icon(n, colour, bars_glyph)
    out[24257] = pattern()
    for first, count, colour, pages in GROUPS:
        for i in range(min(count, 4)):
            out[first + i] = ruled(first, i, colour, pages)
    return out


DIALOGS = {49001: "kwmf4500_fin_booklet.dlg", 49002: "kwmf4500_fin_separators.dlg",
           49003: "kwmf4500_fin_transparency.dlg", 49004: "kwmf4500_fin_folding.dlg", 49005: "kwmf4500_fin_ohp.dlg", 49006: "kwmf4500_fin_mixed.dlg",
           49007: "kwmf4500_fin_trimmer.dlg", 49008: "kwmf4500_fin_mixed2.dlg", 49009: "kwmf4500_fin_foldtrim.dlg",
           49010: "kwmf4500_fin_bookletfin.dlg"}


def main():
    lines = ["KWRESLIB 1",
             "# KW-MF4500 finishing library, written by scripts/mkfinishing.py: do not edit. The",
             "# finishing dialogs and the finishing preview's pictures. The names of the settings are",
             "# string resources of the model's string libraries."]
    lines.append("[dialogs]")
    for key in sorted(DIALOGS):
        lines.append("%d = file:%s" % (key, DIALOGS[key]))
    lines.append("[bitmaps]")
    for key, canvas in sorted(pictures().items()):
        lines.append("%d = base64:%s" % (key, base64.b64encode(canvas.bmp()).decode()))
    with open(sys.argv[1], "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
