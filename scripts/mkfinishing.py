#!/usr/bin/env python3
"""Writes the KW-MF4500 finishing library (kwmf4500fin.dll): the finishing dialog templates and the
finishing preview's pictures.

Every picture is a 4-bit bitmap whose magenta pixels are transparent. The sheets, marks and icons
the preview names are drawn as they look; the staple and punch marks are small pictures the
preview places on the sheet's edges. The page-image, duplex, poster and booklet groups (from 24300
to 25533) hold one picture for each row of the preview's groups, drawn for the page area (79,7)
from the row's index: the sheet in its orientation, the pages of the layout with a bar along each
page's top (turned with the page), the first and second page of the order in red and orange, the
bound edge of a duplex back, the tiles of a poster, the halves of an open booklet.
Usage: mkfinishing.py OUTPUT_LIBRARY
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


def bars(length, across, count, along_y, colour=BLACK):
    """count marks of across x 7 (staples) or 4 x 4 (holes) spread over length, down (along_y) or
    across."""
    mark = 7 if across == 2 else across
    c = Canvas(across, length) if along_y else Canvas(length, across)
    for k in range(count):
        at = 0 if count == 1 else k * (length - mark) // (count - 1)
        if along_y:
            c.fill(0, at, across, mark, colour)
        else:
            c.fill(at, 0, mark, across, colour)
    return c


def corner_staple(rising):
    c = Canvas(6, 6)
    for i in range(6):
        x = i if rising else 5 - i
        c.set(x, 5 - i, BLACK)
        c.set(min(x + 1, 5), 5 - i, BLACK)
    return c


def staples():
    # One staple across a corner, two along a long or short edge, four along a long edge.
    return {23804: corner_staple(False), 23806: corner_staple(True),
            23805: bars(42, 2, 2, True), 23808: bars(30, 2, 2, True),
            23807: bars(42, 2, 2, False), 23809: bars(30, 2, 2, False),
            23810: bars(58, 2, 4, True), 23811: bars(58, 2, 4, False)}


def punches():
    # Holes 2, 4 and 3: down a short or long side edge, along a long or short top or bottom edge.
    out = {}
    for h, count in enumerate((2, 4, 3)):
        out[23822 + 2 * h] = bars(30, 4, count, True)
        out[23823 + 2 * h] = bars(42, 4, count, True)
        out[23828 + 2 * h] = bars(42, 4, count, False)
        out[23829 + 2 * h] = bars(30, 4, count, False)
    return out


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

# The pictures cover the page area (79,7); in it the sheets 23301 (portrait, at 95,15) and 23302
# (landscape, at 87,27) lie at these places.
AREA = 76
PORTRAIT_SHEET = (16, 8, 48, 66)
LANDSCAPE_SHEET = (8, 20, 66, 48)
# Columns and rows of the N-up layouts on a portrait sheet; a landscape sheet swaps them.
NUP_GRID = {1: (1, 1), 2: (1, 2), 4: (2, 2), 8: (2, 4), 9: (3, 3), 16: (4, 4), 32: (4, 8)}
# The layouts that turn the sheet, and with it the pages, a quarter.
TURNING = (2, 8, 32)
SIDES = ("top", "left", "bottom", "right")
# Columns and rows of the poster modes 1x2, 2x2, 3x3 and 4x4.
POSTER_TILES = ((2, 1), (2, 2), (3, 3), (4, 4))


def sheet_of(landscape):
    return LANDSCAPE_SHEET if landscape else PORTRAIT_SHEET


def cells(rect, cols, rows, inset=2):
    """The places of a cols x rows layout inside rect, row by row, a pixel apart."""
    x, y, w, h = rect[0] + inset, rect[1] + inset, rect[2] - 2 * inset, rect[3] - 2 * inset
    out = []
    for r in range(rows):
        for q in range(cols):
            x0, x1 = x + q * w // cols, x + (q + 1) * w // cols
            y0, y1 = y + r * h // rows, y + (r + 1) * h // rows
            out.append((x0, y0, x1 - x0 - 1, y1 - y0 - 1))
    return out


def reading_order(cols, rows, base, digit):
    """The places (numbered row by row) in the order the pages take them: for 2-up regular or
    converse; otherwise across, down, across from the right or down from the right."""
    across = [r * cols + q for r in range(rows) for q in range(cols)]
    if base == 2:
        return across if digit == 0 else across[::-1]
    return [across,
            [r * cols + q for q in range(cols) for r in range(rows)],
            [r * cols + q for r in range(rows) for q in reversed(range(cols))],
            [r * cols + q for q in reversed(range(cols)) for r in range(rows)]][digit]


def turned(side, quarter, half):
    return SIDES[(SIDES.index(side) + (1 if quarter else 0) + (2 if half else 0)) % 4]


def top_bar(c, cell, side, colour):
    """The bar along a page's top, on the side the page's top is turned to."""
    x, y, w, h = cell
    t = 2 if min(w, h) >= 8 else 1
    if side == "top":
        c.fill(x + 1, y + 1, max(w - 2, 1), t, colour)
    elif side == "bottom":
        c.fill(x + 1, y + h - 1 - t, max(w - 2, 1), t, colour)
    elif side == "left":
        c.fill(x + 1, y + 1, t, max(h - 2, 1), colour)
    else:
        c.fill(x + w - 1 - t, y + 1, t, max(h - 2, 1), colour)


def layout(nup, d):
    """The sheet, columns and rows of an N-up layout, and the side of its pages' tops: the sheet
    takes the orientation (O), turned for the layouts that turn it; the pages' tops turn with
    the sheet, once more when the N-up orientation differs (N) and half round with the image
    rotation (R)."""
    landscape = (d["O"] == 1) != (nup in TURNING)
    cols, rows = NUP_GRID[nup]
    if landscape:
        cols, rows = rows, cols
    side = turned("top", (nup in TURNING) != (d.get("N", 0) == 1), d.get("R", 0) == 1)
    return sheet_of(landscape), cols, rows, side


def order_marks(cols, rows, base, d):
    """The places of the first and the second page (red and orange), when the row has an order."""
    if "I" not in d:
        return {}
    seq = reading_order(cols, rows, base, d["I"])
    return {seq[0]: RED, seq[1]: ORANGE}


def paint_pages(c, nup, d, colour):
    rect, cols, rows, side = layout(nup, d)
    marks = order_marks(cols, rows, 2 if nup == 2 else 4, d)
    for k, cell in enumerate(cells(rect, cols, rows)):
        c.frame(*cell, colour)
        top_bar(c, cell, side, marks.get(k, colour))


def paint_colour_pages(c, nup, d, colour):
    rect, cols, rows, side = layout(nup, d)
    for cell in cells(rect, cols, rows):
        c.fill(cell[0] + 1, cell[1] + 1, max(cell[2] - 2, 1), max(cell[3] - 2, 1), colour)
        top_bar(c, cell, side, WHITE)


def paint_outlines(c, nup, d, colour):
    # The outline round the pages and the order of the first two.
    rect, cols, rows, side = layout(nup, d)
    c.frame(rect[0] + 1, rect[1] + 1, rect[2] - 2, rect[3] - 2, colour)
    marks = order_marks(cols, rows, 4, d)
    for k, cell in enumerate(cells(rect, cols, rows)):
        if k in marks:
            top_bar(c, cell, side, marks[k])


def paint_duplex(c, edge, nup, d, colour):
    """The back of a duplex sheet: the bound edge (a long edge is the side of a portrait sheet,
    the top or bottom of a landscape one; D: left or top 0, right or bottom 1) and the tops of the
    back's pages, upside down after a turn over the short edge."""
    rect, cols, rows, side = layout(nup, d)
    x, y, w, h = rect
    if (edge == 0) != (w > h):
        c.fill(x + 1 if d["D"] == 0 else x + w - 4, y + 1, 3, h - 2, colour)
    else:
        c.fill(x + 1, y + 1 if d["D"] == 0 else y + h - 4, w - 2, 3, colour)
    for cell in cells(rect, cols, rows):
        back_top(c, cell, turned(side, False, edge == 1), colour)


def back_top(c, cell, side, colour):
    """The top of a back page: a dotted line inside the front page's bar, which stays seen."""
    x, y, w, h = cell
    if side in ("top", "bottom"):
        row = y + 4 if side == "top" else y + h - 5
        for i in range(x + 2, x + w - 2, 2):
            c.set(i, row, colour)
    else:
        column = x + 4 if side == "left" else x + w - 5
        for j in range(y + 2, y + h - 2, 2):
            c.set(column, j, colour)


def paint_poster(c, colour_output, d):
    rect = sheet_of(d["O"] == 1)
    cols, rows = POSTER_TILES[d["M"]]
    for cell in cells(rect, cols, rows):
        c.frame(*cell, ORANGE if colour_output else GREY)
    whole = (rect[0] + 2, rect[1] + 2, rect[2] - 4, rect[3] - 4)
    top_bar(c, whole, turned("top", False, d["R"] == 1), BLUE if colour_output else BLACK)


def paint_crop_marks(c, d, colour):
    x, y, w, h = sheet_of(d["O"] == 1)
    cols, rows = POSTER_TILES[d["M"]]
    xs = [x + 2 + q * (w - 4) // cols for q in range(1, cols)]
    ys = [y + 2 + r * (h - 4) // rows for r in range(1, rows)]
    for cx in xs:
        c.fill(cx - 1, y + 1, 1, 4, colour)
        c.fill(cx - 1, y + h - 5, 1, 4, colour)
    for cy in ys:
        c.fill(x + 1, cy - 1, 4, 1, colour)
        c.fill(x + w - 5, cy - 1, 4, 1, colour)
    for cx in xs:
        for cy in ys:
            c.fill(cx - 3, cy - 1, 5, 1, colour)
            c.fill(cx - 1, cy - 3, 1, 5, colour)


def paint_strip(c, d, colour):
    rect = sheet_of(d["O"] == 1)
    n = 3 + d["M"]
    cols, rows = (n, 1) if rect[2] > rect[3] else (1, n)
    for cell in cells(rect, cols, rows):
        c.frame(*cell, colour)


def book_rect(p, small=False):
    """The open booklet: a landscape sheet of two portrait pages (P 0) or a portrait sheet of two
    landscape pages (P 1); smaller where the ZRN layouts move it."""
    x, y, w, h = sheet_of(p == 0)
    return (x, y, w * 2 // 3, h * 2 // 3) if small else (x, y, w, h)


def halves(rect, p):
    x, y, w, h = rect
    if p == 0:
        return [(x, y, w // 2, h), (x + w // 2, y, w - w // 2, h)]
    return [(x, y, w, h // 2), (x, y + h // 2, w, h - h // 2)]


def cover_of(b):
    # Bound at the left or top (B 0) the cover is the right or bottom half of the open sheet.
    return 1 if b == 0 else 0


def edge_band(c, rect, p, far, colour, width=3):
    """A band along the left (top) or, far, right (bottom) edge of rect; top and bottom for P 1."""
    x, y, w, h = rect
    if p == 0:
        c.fill(x + w - width if far else x, y, width, h, colour)
    else:
        c.fill(x, y + h - width if far else y, w, width, colour)


def fold(c, rect, p, colour):
    x, y, w, h = rect
    if p == 0:
        c.fill(x + w // 2, y, 1, h, colour)
    else:
        c.fill(x, y + h // 2, w, 1, colour)


def paint_book(c, small, d, colour):
    rect = book_rect(d["P"], small == 1)
    c.frame(*rect, colour)
    fold(c, rect, d["P"], colour)
    edge_band(c, rect, d["P"], cover_of(d["B"]) == 1, colour)


def book_grid(bnup, z):
    cols, rows = NUP_GRID[bnup]
    return (rows, cols) if z == 1 else (cols, rows)


def paint_book_pages(c, bnup, d, colour, filled):
    rect = book_rect(d["Z"])
    cols, rows = book_grid(bnup, d["Z"])
    side = turned("top", bnup in TURNING, d["R"] == 1)
    for k, half in enumerate(halves(rect, d["Z"])):
        for cell in cells(half, cols, rows, 3):
            if filled:
                c.fill(cell[0] + 1, cell[1] + 1, max(cell[2] - 2, 1), max(cell[3] - 2, 1), colour)
                top_bar(c, cell, side, WHITE if k != cover_of(d["B"]) else RED)
            else:
                c.frame(*cell, colour)
                top_bar(c, cell, side, RED if k == cover_of(d["B"]) else colour)


def paint_book_nup(c, bnup, d, colour):
    rect = book_rect(d["Z"])
    cols, rows = book_grid(bnup, d["Z"])
    side = turned("top", bnup in TURNING, d["R"] == 1)
    cover = halves(rect, d["Z"])[cover_of(d["B"])]
    marks = order_marks(cols, rows, 2 if bnup == 2 else 4, d)
    for k, cell in enumerate(cells(cover, cols, rows, 3)):
        c.frame(*cell, colour)
        top_bar(c, cell, side, marks.get(k, colour))


def paint_subsets(c, d, colour):
    # The subsets stacked behind the booklet, bound on its edge.
    x, y, w, h = book_rect(d["P"])
    for k in (4, 2):
        c.frame(x - k, y - k, w, h, colour)
    edge_band(c, (x - 4, y - 4, w, h), d["P"], d["B"] == 1, colour, 2)


def fold_staples(c, rect, p, colour):
    x, y, w, h = rect
    for k in (1, 2):
        if p == 0:
            c.fill(x + w // 2, y + k * h // 3 - 3, 2, 7, colour)
        else:
            c.fill(x + k * w // 3 - 3, y + h // 2, 7, 2, colour)


def paint_subset_staples(c, d, colour):
    x, y, w, h = book_rect(d["P"])
    for k in (4, 2):
        fold_staples(c, (x - k, y - k, w, h), d["P"], colour)


def paint_book_staples(c, d, colour):
    fold_staples(c, book_rect(d["P"]), d["P"], colour)


NUPS = (2, 4, 8, 16, 32)


def duplex_groups(first1, firstn, first9, colour):
    """The duplex backs of 1-up, of the other layouts and of 9-up (whose own group is indexed as
    the others', with 9-up in the place of 16-up): the first digit is the edge and the layout."""
    def paint(nup=None):
        return lambda c, s, d: paint_duplex(c, s[0], nup or s[1], d, colour)
    digits = [("O", 2), ("D", 2), ("N", 2), ("R", 2)]
    return [(first1, 16, [(0, 1), (1, 1)], [("O", 2), ("D", 2), ("R", 2)], paint()),
            (firstn, 160, [(e, n) for e in (0, 1) for n in NUPS], digits, paint()),
            (first9, 160, [(e, n) if n == 16 else None for e in (0, 1) for n in NUPS], digits, paint(9))]
# The groups: first picture, rows, the values of the row's first digit (None: a row the preview
# never shows), the digits after it (name, base), and the painter.
RULE_GROUPS = [
    (24300, 4, [1], [("O", 2), ("R", 2)], lambda c, n, d: paint_pages(c, n, d, BLACK)),
    (24310, 16, [2], [("O", 2), ("I", 2), ("N", 2), ("R", 2)], lambda c, n, d: paint_pages(c, n, d, BLACK)),
    (24330, 96, [4, 8, 16], [("O", 2), ("I", 4), ("N", 2), ("R", 2)], lambda c, n, d: paint_pages(c, n, d, BLACK)),
    (24430, 32, [9], [("O", 2), ("I", 4), ("N", 2), ("R", 2)], lambda c, n, d: paint_pages(c, n, d, BLACK)),
    (24470, 8, [32], [("O", 2), ("N", 2), ("R", 2)], lambda c, n, d: paint_pages(c, n, d, BLACK)),
    (24480, 4, [1], [("O", 2), ("R", 2)], lambda c, n, d: paint_colour_pages(c, n, d, BLUE)),
    (24490, 48, [2, 4, 8, 16, 32, 9], [("O", 2), ("N", 2), ("R", 2)],
     lambda c, n, d: paint_colour_pages(c, n, d, BLUE)),
    (24540, 32, [32], [("O", 2), ("I", 4), ("N", 2), ("R", 2)], lambda c, n, d: paint_outlines(c, n, d, GREY)),
    *[group for first1, firstn, first9, colour in ((24580, 24600, 24760, GREY), (24920, 24940, 25100, LIGHTBLUE))
      for group in duplex_groups(first1, firstn, first9, colour)],
    (25260, 32, [0, 1], [("O", 2), ("M", 4), ("R", 2)], lambda c, s, d: paint_poster(c, s == 1, d)),
    (25300, 8, [0], [("O", 2), ("M", 4)], lambda c, s, d: paint_crop_marks(c, d, RED)),
    (25310, 4, [0], [("O", 2), ("M", 2)], lambda c, s, d: paint_strip(c, d, ORANGE)),
    (25320, 4, [0], [("P", 2), ("B", 2)], lambda c, s, d: paint_subsets(c, d, GREEN)),
    (25330, 4, [0], [("P", 2), ("B", 2)], lambda c, s, d: paint_subset_staples(c, d, RED)),
    (25340, 8, [0, 1], [("P", 2), ("B", 2)], lambda c, s, d: paint_book(c, s, d, GREEN)),
    (25350, 32, [1, 2, 4, 8], [("Z", 2), ("B", 2), ("R", 2)], lambda c, n, d: paint_book_pages(c, n, d, BLACK, False)),
    (25390, 32, [1, 2, 4, 8], [("Z", 2), ("B", 2), ("R", 2)], lambda c, n, d: paint_book_pages(c, n, d, BLUE, True)),
    (25430, 16, [2], [("Z", 2), ("B", 2), ("I", 2), ("R", 2)], lambda c, n, d: paint_book_nup(c, n, d, BLACK)),
    (25450, 32, [4], [("Z", 2), ("B", 2), ("I", 4), ("R", 2)], lambda c, n, d: paint_book_nup(c, n, d, BLACK)),
    (25490, 32, [8], [("Z", 2), ("B", 2), ("I", 4), ("R", 2)], lambda c, n, d: paint_book_nup(c, n, d, BLACK)),
    (25530, 4, [0], [("P", 2), ("B", 2)], lambda c, s, d: paint_book_staples(c, d, RED)),
]


def decode(index, digits):
    """The row's first digit (its index in the group's list) and its named digits: the preview
    appends each digit to the index, the last one lowest."""
    d = {}
    for name, base in reversed(digits):
        d[name] = index % base
        index //= base
    return index, d


def ruled_pictures():
    out = {}
    for first, count, starts, digits, paint in RULE_GROUPS:
        for i in range(count):
            start, d = decode(i, digits)
            if starts[start] is None:
                continue
            c = Canvas(AREA, AREA)
            paint(c, starts[start], d)
            out[first + i] = c
    return out


def pictures():
    out = {23301: sheet(False), 23302: sheet(True)}
    for n in range(23796, 23804):
        out[n] = mark(8, 8, GREY)
    out.update(staples())
    out.update(punches())
    for n, landscape, printed in [(28415, False, False), (28700, False, True), (28416, False, False),
                                  (28701, False, True), (28417, True, False), (28702, True, True)]:
        out[n] = book(landscape, printed)
    for n in range(24157, 24165):
        out[n] = icon(n, BLUE, orientation_glyph)
    for n in range(24165, 24256):
        colour = [GREEN, ORANGE, RED, BLUE][n % 4]
        out[n] = icon(n, colour, bars_glyph)
    out[24257] = pattern()
    out.update(ruled_pictures())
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
