#!/usr/bin/env python3
"""Writes the [bitmaps] block of the Paper/Output tab's finisher pictures and saved-settings picture
for the KW-MF4500 layout library (kwmf4500lay.dll): 40 x 40 pixels (the saved-settings picture
24 x 24) at 4 bits, magenta transparent.

Picture A of the tab shows folding, Z-folded half sheets, booklets, staples or collation; picture B
the punched holes. A staple is a short dark-blue bar, a hole a black dot, a fold a red line.
Usage: mkfinisherpics.py > block.txt (then put the block at the end of the library)
"""
import base64
import struct

MAGENTA, WHITE, BLACK, GREY, LIGHTGREY, BLUE, RED, GREEN, ORANGE = range(9)
PALETTE = [0xFF00FF, 0xFFFFFF, 0x000000, 0x808080, 0xC8C8C8, 0x1E3C9C, 0xD02020, 0x20A040, 0xF0A000]
SIZE = 40


class Canvas:
    def __init__(self, size=SIZE):
        self.n = size
        self.px = [MAGENTA] * (size * size)

    def set(self, x, y, c):
        if 0 <= x < self.n and 0 <= y < self.n:
            self.px[y * self.n + x] = c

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

    def line(self, x0, y0, x1, y1, c):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for s in range(steps + 1):
            self.set(x0 + (x1 - x0) * s // steps, y0 + (y1 - y0) * s // steps, c)

    def bmp(self):
        n = self.n
        stride = ((n * 4 + 31) // 32) * 4
        rows = []
        for y in range(n - 1, -1, -1):
            row = bytearray(stride)
            for x in range(n):
                c = self.px[y * n + x]
                row[x // 2] |= c << 4 if x % 2 == 0 else c
            rows.append(bytes(row))
        data = b"".join(rows)
        palette = b"".join(struct.pack("<BBBB", p & 0xFF, (p >> 8) & 0xFF, p >> 16, 0)
                           for p in PALETTE + [0] * (16 - len(PALETTE)))
        header = struct.pack("<IiiHHIIiiII", 40, n, n, 1, 4, 0, len(data), 3780, 3780, 16, 0)
        offset = 14 + len(header) + len(palette)
        return b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset) + header + palette + data


# The sheet: a portrait page in the middle of the picture.
X0, Y0, W, H = 8, 3, 24, 34


def page(c=None, x=X0, y=Y0, w=W, h=H):
    c = c or Canvas()
    c.fill(x, y, w, h, WHITE)
    c.frame(x, y, w, h, BLACK)
    for k in range(3):  # text lines
        c.fill(x + 4, y + 8 + k * 6, w - 8, 1, LIGHTGREY)
    return c


def staple_at(c, where):
    """One staple: a corner (TL, TR, BL, BR) slanted, or an edge spot as (edge, fraction)."""
    corners = {"TL": (X0 + 2, Y0 + 5, X0 + 5, Y0 + 2), "TR": (X0 + W - 6, Y0 + 2, X0 + W - 3, Y0 + 5),
               "BL": (X0 + 2, Y0 + H - 6, X0 + 5, Y0 + H - 3), "BR": (X0 + W - 6, Y0 + H - 3, X0 + W - 3, Y0 + H - 6)}
    if where in corners:
        x0, y0, x1, y1 = corners[where]
        c.line(x0, y0, x1, y1, BLUE)
        c.line(x0 + 1, y0, x1 + 1, y1, BLUE)
        return
    edge, f = where
    if edge in "LR":
        x = X0 + 2 if edge == "L" else X0 + W - 4
        y = Y0 + int(H * f) - 2
        c.fill(x, y, 2, 5, BLUE)
    else:
        y = Y0 + 2 if edge == "T" else Y0 + H - 4
        x = X0 + int(W * f) - 2
        c.fill(x, y, 5, 2, BLUE)


def hole_at(c, edge, f):
    if edge in "LR":
        x = X0 + 3 if edge == "L" else X0 + W - 6
        y = Y0 + int(H * f) - 1
    else:
        y = Y0 + 3 if edge == "T" else Y0 + H - 6
        x = X0 + int(W * f) - 1
    c.fill(x, y, 3, 3, BLACK)


def staples(edge, count):
    c = page()
    spots = {2: (0.3, 0.7), 4: (0.15, 0.38, 0.62, 0.85)}[count]
    for f in spots:
        staple_at(c, (edge, f))
    return c


def holes(edge, count):
    c = page()
    spots = {3: (0.25, 0.5, 0.75), 4: (0.15, 0.38, 0.62, 0.85)}[count]
    for f in spots:
        hole_at(c, edge, f)
    return c


def corner(where):
    c = page()
    staple_at(c, where)
    return c


def folded(kind, outside, stapled=False):
    """A side view of the folded sheet: bi-fold, C or Z tri-fold; outside print in orange."""
    c = Canvas()
    ink = ORANGE if outside else BLUE
    if kind == "bi":
        c.line(6, 8, 32, 8, BLACK)
        c.line(6, 14, 32, 14, BLACK)
        c.line(32, 8, 34, 11, RED)
        c.line(34, 11, 32, 14, RED)
        c.fill(8, 6 if outside else 10, 20, 1, ink)
    elif kind == "multi":
        for k in range(3):
            c.line(6, 8 - k * 2, 32, 8 - k * 2, BLACK)
            c.line(6, 14 + k * 2, 32, 14 + k * 2, BLACK)
        c.line(32, 4, 35, 11, RED)
        c.line(35, 11, 32, 18, RED)
        if stapled:
            c.fill(30, 2, 2, 18, BLUE)
    elif kind == "c":
        c.line(6, 8, 32, 8, BLACK)
        c.line(8, 11, 32, 11, BLACK)
        c.line(6, 14, 32, 14, BLACK)
        c.line(32, 8, 34, 11, RED)
        c.line(6, 14, 4, 11, RED)
        c.fill(10, 6 if outside else 12, 18, 1, ink)
    else:  # z
        c.line(6, 8, 32, 8, BLACK)
        c.line(6, 11, 32, 11, BLACK)
        c.line(6, 14, 32, 14, BLACK)
        c.line(32, 8, 34, 9, RED)
        c.line(34, 9, 32, 11, RED)
        c.line(6, 11, 4, 12, RED)
        c.line(4, 12, 6, 14, RED)
        c.fill(10, 6 if outside else 16, 18, 1, ink)
    # the sheet seen from the front below the side view
    page(c, 10, 20, 20, 17)
    if kind != "multi":
        c.line(20 if kind == "bi" else 16, 21, 20 if kind == "bi" else 16, 35, RED)
        if kind in "cz":
            c.line(24, 21, 24, 35, RED)
    else:
        c.line(20, 21, 20, 35, RED)
    return c


def zfold(side, marks=None, count=0):
    """A Z-folded half sheet: the fold near the binding edge, with staples or holes there."""
    c = page()
    x = X0 + W - 7 if side == "left" else X0 + 6
    c.line(x, Y0 + 1, x, Y0 + H - 2, RED)
    c.line(x + (1 if side == "left" else -1), Y0 + 1, x + (1 if side == "left" else -1), Y0 + H - 2, GREY)
    edge = "L" if side == "left" else "R"
    if marks == "staple":
        if count == 1:
            staple_at(c, "TL" if side == "left" else "TR")
        elif count == "BL":
            staple_at(c, "BL")
        elif count == "BR":
            staple_at(c, "BR")
        else:
            for f in {2: (0.3, 0.7), 4: (0.15, 0.38, 0.62, 0.85)}[count]:
                staple_at(c, (edge, f))
    elif marks == "holes":
        for f in {3: (0.25, 0.5, 0.75), 4: (0.15, 0.38, 0.62, 0.85)}[count]:
            hole_at(c, edge, f)
    return c


def collated(sets):
    """Three sheets fanned out: page marks 1, 2, 3 on each (sorted sets) or one mark each (by page)."""
    c = Canvas()
    for k in range(3):
        x, y = 3 + k * 7, 2 + k * 5
        c.fill(x, y, 20, 26, WHITE)
        c.frame(x, y, 20, 26, BLACK)
        for d in range(k + 1 if sets else 1):
            c.fill(x + 3 + d * 5, y + 20, 3, 3, BLUE)
    return c


def favorites():
    """A small page with a star: the saved settings (24 x 24)."""
    c = Canvas(24)
    c.fill(2, 2, 14, 18, WHITE)
    c.frame(2, 2, 14, 18, BLACK)
    for k in range(3):
        c.fill(5, 6 + k * 4, 8, 1, LIGHTGREY)
    for dy in range(-4, 5):
        span = 4 - abs(dy)
        c.fill(17 - span, 17 + dy, span * 2 + 1, 1, ORANGE)
    return c


PICTURES = {
    10022: ("collated sets", lambda: collated(True)),
    10023: ("uncollated", lambda: collated(False)),
    # one staple by "1Staple"
    58014: ("staple top left", lambda: corner("TL")),
    55122: ("staple top right", lambda: corner("TR")),
    55120: ("staple bottom left", lambda: corner("BL")),
    55123: ("staple top right, bound right", lambda: corner("TR")),
    55121: ("staple bottom right", lambda: corner("BR")),
    # two and four staples by "2Staple"
    55151: ("two staples left", lambda: staples("L", 2)),
    55152: ("two staples top", lambda: staples("T", 2)),
    55153: ("two staples bottom", lambda: staples("B", 2)),
    55154: ("two staples right", lambda: staples("R", 2)),
    58005: ("four staples left", lambda: staples("L", 4)),
    58007: ("four staples top", lambda: staples("T", 4)),
    58004: ("four staples bottom", lambda: staples("B", 4)),
    58006: ("four staples right", lambda: staples("R", 4)),
    # holes by "2Staple": two or three, and four
    55189: ("holes left", lambda: holes("L", 3)),
    55190: ("holes top", lambda: holes("T", 3)),
    55191: ("holes bottom", lambda: holes("B", 3)),
    55192: ("holes right", lambda: holes("R", 3)),
    55193: ("four holes left", lambda: holes("L", 4)),
    55194: ("four holes top", lambda: holes("T", 4)),
    55195: ("four holes bottom", lambda: holes("B", 4)),
    55196: ("four holes right", lambda: holes("R", 4)),
    # Z-folded half sheets, bound left or right
    55252: ("Z-fold left", lambda: zfold("left")),
    55239: ("Z-fold right", lambda: zfold("right")),
    55240: ("Z-fold left, staple top left", lambda: zfold("left", "staple", 1)),
    55241: ("Z-fold right, staple top right", lambda: zfold("right", "staple", 1)),
    55243: ("Z-fold left, staple bottom left", lambda: zfold("left", "staple", "BL")),
    55242: ("Z-fold right, staple bottom right", lambda: zfold("right", "staple", "BR")),
    55244: ("Z-fold left, two staples", lambda: zfold("left", "staple", 2)),
    55245: ("Z-fold right, two staples", lambda: zfold("right", "staple", 2)),
    55246: ("Z-fold left, four staples", lambda: zfold("left", "staple", 4)),
    55247: ("Z-fold right, four staples", lambda: zfold("right", "staple", 4)),
    55248: ("Z-fold left, holes", lambda: zfold("left", "holes", 3)),
    55249: ("Z-fold right, holes", lambda: zfold("right", "holes", 3)),
    55250: ("Z-fold left, four holes", lambda: zfold("left", "holes", 4)),
    55251: ("Z-fold right, four holes", lambda: zfold("right", "holes", 4)),
    # folding
    55678: ("bi-fold, print inside", lambda: folded("bi", False)),
    55679: ("bi-fold, print outside", lambda: folded("bi", True)),
    55680: ("bi-fold of several sheets", lambda: folded("multi", False)),
    55681: ("bi-fold and staple of several sheets", lambda: folded("multi", False, True)),
    55682: ("C tri-fold, print inside", lambda: folded("c", False)),
    55683: ("C tri-fold, print outside", lambda: folded("c", True)),
    55684: ("Z tri-fold, print inside", lambda: folded("z", False)),
    55685: ("Z tri-fold, print outside", lambda: folded("z", True)),
    # the saved settings of the tab's top strip
    63010: ("saved settings", favorites),
}


def main():
    print("# The Paper/Output tab's finisher pictures (picture A: folding, Z-folded half sheets, booklets,")
    print("# staples, collation; picture B: holes) and its saved-settings picture 63010, written by")
    print("# scripts/mkfinisherpics.py.")
    print("[bitmaps]")
    for number in sorted(PICTURES):
        print(f"{number} = base64:{base64.b64encode(PICTURES[number][1]().bmp()).decode()}")


if __name__ == "__main__":
    main()
