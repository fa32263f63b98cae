#!/usr/bin/env python3
"""Writes the KW-MF4500 mixed-size picture library (kwmf4500mix.dll): the pictures of the
mixed-size printing dialog.

- 55800 to 56569: the whole pictures of the first pattern, one for every combination of paper
  class, punch, Z-fold, staple, image rotation, orientation, mixed-page orientation and Z-fold
  side, in the order of the picture table (56568 and 56569: one sheet, portrait or landscape);
- 27200 to 27265: the whole pictures of the second pattern (paper class, orientations, rotation
  and binding; 27264 and 27265: one sheet);
- the layers of the ZRN picture (a 154 x 143 scene): sheet outlines, page images, rotation marks,
  the Z-fold mark, staple and punch marks.

Every picture is a 4-bit bitmap whose magenta pixels are transparent.
Usage: mkmixsize.py OUTPUT_LIBRARY
"""
import base64
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from mkfinishing import (BLACK, BLUE, GREEN, GREY, LIGHTGREY, ORANGE, RED, WHITE, Canvas,  # noqa: E402
                         pattern)

SIZE_COLOURS = [BLUE, GREEN, ORANGE, RED]  # A, B, Letter, Chinese sizes


# ---- pieces of every picture ---------------------------------------------------------------------

def page(c, x, y, w, h, landscape, rotated, colour):
    """A printed page: white with a frame, a heading bar and text lines. The page's top is up,
    or to the right when its image is turned."""
    c.fill(x, y, w, h, WHITE)
    c.frame(x, y, w, h, GREY)
    turned = rotated
    if not turned:
        c.fill(x + 2, y + 2, w - 4, 2, colour)
        for ly in range(y + 6, y + h - 2, 3):
            c.fill(x + 2, ly, w - 4 - (ly % 4), 1, LIGHTGREY if ly % 2 else GREY)
    else:
        c.fill(x + w - 4, y + 2, 2, h - 4, colour)
        for lx in range(x + w - 7, x + 1, -3):
            c.fill(lx, y + 2, 1, h - 4 - (lx % 4), LIGHTGREY if lx % 2 else GREY)


def sheet_outline(c, x, y, w, h, colour=BLACK, fill=None):
    if fill is not None:
        c.fill(x, y, w, h, fill)
    c.frame(x, y, w, h, colour)
    c.frame(x + 1, y + 1, w - 2, h - 2, LIGHTGREY)
    c.fill(x + 2, y + h, w - 1, 1, GREY)
    c.fill(x + w, y + 2, 1, h - 1, GREY)


def rotation_mark(c, x, y, colour=RED):
    # A quarter-circle arrow.
    for i in range(7):
        c.set(x + i, y, colour)
        c.set(x + 7, y + i, colour)
    c.fill(x + 5, y + 5, 5, 1, colour)
    c.fill(x + 6, y + 6, 3, 1, colour)
    c.set(x + 7, y + 7, colour)


def zfold(c, x, y, h, right):
    # Two fold lines of a Z-folded half sheet.
    for j in range(0, h, 2):
        c.set(x, y + j, RED)
        c.set(x + (-4 if right else 4), y + j, RED)
    for i in range(5):
        c.set(x + (-i if right else i), y + h // 2 - 2 + i // 2, RED)


def staples(c, x, y, w, h, count, right, top):
    if count == 0:
        return
    if top:
        if count == 1:
            c.fill(x + (w - 7 if right else 3), y + 3, 4, 2, BLACK)
        else:
            c.fill(x + w // 3 - 2, y + 3, 4, 2, BLACK)
            c.fill(x + 2 * w // 3 - 2, y + 3, 4, 2, BLACK)
        return
    ex = x + w - 5 if right else x + 3
    if count == 1:
        c.fill(ex, y + 3, 2, 4, BLACK)
    else:
        c.fill(ex, y + h // 3 - 2, 2, 4, BLACK)
        c.fill(ex, y + 2 * h // 3 - 2, 2, 4, BLACK)


def holes(c, x, y, w, h, right, top, count=2):
    for k in range(count):
        if top:
            hx = x + (k + 1) * w // (count + 1) - 1
            c.fill(hx, y + 4, 2, 2, GREY)
        else:
            hy = y + (k + 1) * h // (count + 1) - 1
            c.fill(x + w - 7 if right else x + 5, hy, 2, 2, GREY)


# ---- the whole pictures of the first and second patterns -----------------------------------------

W, H = 88, 80
SMALL, BIG = (22, 30), (30, 42)


def dims(big, landscape):
    w, h = BIG if big else SMALL
    return (h, w) if landscape else (w, h)


def turns(rotation, landscape):
    # rotation: 0 off, 1 portrait pages, 2 landscape pages, 3 all
    return rotation == 3 or rotation == (2 if landscape else 1)


def scene(current_big, land, mix_land, rotation, staple=0, punch=False, fold=False, right=False, top=False):
    """The current sheet on the left and its partner on the right, both in their orientations."""
    c = Canvas(W, H)
    x = 3
    for big, landscape, colour in ((current_big, land, BLUE), (not current_big, mix_land, GREEN)):
        w, h = dims(big, landscape)
        y = H - 8 - h
        sheet_outline(c, x, y, w, h, fill=WHITE)
        pw, ph = w - 8, h - 8
        page(c, x + 4, y + 4, pw, ph, landscape, turns(rotation, landscape), colour)
        staples(c, x, y, w, h, staple, right, top)
        if punch:
            holes(c, x, y, w, h, right, top)
        if fold and big:
            zfold(c, x + (w // 2 if not right else w // 2), y + 1, h - 2, right)
        x += w + 6
    if rotation == 3:
        rotation_mark(c, W - 12, 3)
    return c


def single(landscape):
    c = Canvas(W, H)
    w, h = dims(False, landscape)
    x, y = (W - w) // 2, (H - h) // 2
    sheet_outline(c, x, y, w, h, fill=WHITE)
    page(c, x + 4, y + 4, w - 8, h - 8, landscape, False, BLUE)
    return c


def first_pattern():
    out = {}
    number = 55800
    for size in (0, 1):
        for punch in (0, 1):
            for fold in (0, 1):
                for staple in (0, 1, 2):
                    for rotation in (0, 1, 2, 3):
                        for orientation in (0, 1):
                            for mix in (0, 1):
                                for side in (0, 1):
                                    out[number] = scene(size == 1, orientation == 1, mix == 1, rotation, staple,
                                                        punch == 1, fold == 1, side == 1)
                                    number += 1
    out[56568] = single(False)
    out[56569] = single(True)
    return out


def second_pattern():
    out = {}
    for group, first, shift in ((0, 27200, 2), (1, 27232, 3)):
        for j in range(32):
            k = (j - shift) % 32
            big, mix, orientation, rotation = k & 1, (k >> 1) & 1, (k >> 2) & 1, k >> 3
            # rotation index: 0 off, 1 portrait, 2 landscape, 3 all
            out[first + j] = scene(big == 1, orientation == 1, mix == 1, rotation, staple=1, top=group == 1)
    out[27264] = single(False)
    out[27265] = single(True)
    return out


# ---- the layers of the ZRN picture ---------------------------------------------------------------

ZSMALL, ZBIG = (36, 50), (50, 70)


def zdims(big, landscape):
    w, h = ZBIG if big else ZSMALL
    return (h, w) if landscape else (w, h)


def outline_picture(big, landscape, bind=None):
    w, h = zdims(big, landscape)
    c = Canvas(w + 1, h + 1)
    sheet_outline(c, 0, 0, w, h)
    if bind == "l":
        c.fill(1, 1, 2, h - 2, BLUE)
    elif bind == "r":
        c.fill(w - 3, 1, 2, h - 2, BLUE)
    return c


# Page images: small pages 18 x 24, big ones 24 x 32 (turned for landscape sheets).
def page_picture(size, big, landscape, rotated, folded=False):
    w, h = (24, 32) if big else (18, 24)
    if landscape:
        w, h = h, w
    if folded:
        w = w // 2 + 2
    c = Canvas(w, h)
    page(c, 0, 0, w, h, landscape, rotated, SIZE_COLOURS[size])
    if folded:
        for j in range(0, h, 2):
            c.set(w - 1, j, RED)
    return c


def zrn_layers():
    out = {}
    out[24034], out[24035] = outline_picture(False, False), outline_picture(False, True)
    out[24036], out[24037] = outline_picture(True, False), outline_picture(True, True)
    out[24038], out[24039] = outline_picture(False, False, "l"), outline_picture(False, True, "l")
    out[24120], out[24121] = outline_picture(False, False), outline_picture(False, True)
    out[24122], out[24123] = outline_picture(False, False, "r"), outline_picture(False, True, "r")
    for size in range(4):
        for small in (0, 1):
            for landscape in (0, 1):
                for rotated in (0, 1):
                    out[24040 + 8 * size + 4 * small + 2 * landscape + rotated] = page_picture(
                        size, not small, landscape, rotated)
        for landscape in (0, 1):
            for rotated in (0, 1):
                out[24072 + 4 * size + 2 * landscape + rotated] = page_picture(size, True, landscape, rotated, True)
                out[24140 + 4 * size + 2 * landscape + rotated] = page_picture(size, False, landscape, rotated)
    for n in range(24124, 24140):
        c = Canvas(12, 12)
        rotation_mark(c, 1 + (n % 2), 1 + (n // 2) % 2, RED if n % 4 < 2 else ORANGE)
        out[n] = c
    c = Canvas(12, 60)
    zfold(c, 6, 0, 60, False)
    out[24156] = c
    c = Canvas(12, 60)
    zfold(c, 6, 0, 60, True)
    out[26180] = c
    # The keyed sheets beside a Z-folded sheet.
    out[26112] = outline_picture(False, True, "l")
    out[26178] = outline_picture(False, False, "l")
    out[26113] = outline_picture(False, False)
    out[26179] = outline_picture(False, True)
    codes = {"A3": (0, True), "A4": (0, False), "B4": (1, True), "B5": (1, False), "L11": (2, True),
             "LT": (2, False), "8K": (3, True), "16K": (3, False)}
    keys = ["lA3lpr", "lB4lpr", "l8Klpr", "lL11lpr", "lA3ll", "lB4ll", "l8Kll", "lL11ll", "lA4plr", "lB5plr",
            "l16Kplr", "lLTplr", "lA4pp", "lB5pp", "l16Kpp", "lLTpp", "lA3ppr", "lB4ppr", "l8Kppr", "lL11ppr",
            "lA3plr", "lB4plr", "l8Kplr", "lL11plr", "rA4lpr", "rB5lpr", "r16Klpr", "rLTlpr", "rA4llr", "rB5llr",
            "r16Kllr", "rLTllr", "lA3lp", "lB4lp", "l8Klp", "lL11lp", "lA3llr", "lB4llr", "l8Kllr", "lL11llr",
            "lA4pl", "lB5pl", "l16Kpl", "lLTpl", "lA4ppr", "lB5ppr", "l16Kppr", "lLTppr", "lA3pp", "lB4pp",
            "l8Kpp", "lL11pp", "lA3pl", "lB4pl", "l8Kpl", "lL11pl", "rA4lp", "rB5lp", "r16Klp", "rLTlp", "rA4ll",
            "rB5ll", "r16Kll", "rLTll"]
    for i, key in enumerate(keys):
        code = next(k for k in ("L11", "LT", "16K", "8K", "A3", "A4", "B4", "B5") if key[1:].startswith(k))
        size, big = codes[code]
        mix = key[2 + len(code)]
        out[26114 + i] = page_picture(size, big, mix == "l", key.endswith("r") and len(key) > 3 + len(code))
    # Staple and punch marks at the sheet's edge.
    for n, (w, h) in {23805: (2, 6), 23806: (6, 2), 23807: (5, 5)}.items():
        c = Canvas(w, h)
        if n == 23807:
            for i in range(5):
                c.set(i, 4 - i, BLACK)
                c.set(i, min(4, 5 - i), BLACK)
        else:
            c.fill(0, 0, w, h, BLACK)
        out[n] = c
    for n, count, vertical in ((23823, 2, True), (23827, 3, True), (23825, 4, True), (23828, 2, False),
                               (23832, 3, False), (23830, 4, False)):
        c = Canvas(4, 40) if vertical else Canvas(40, 4)
        for k in range(count):
            at = 2 + k * (36 // count)
            if vertical:
                c.fill(0, at, 3, 3, GREY)
            else:
                c.fill(at, 0, 3, 3, GREY)
        out[n] = c
    return out


def pictures():
    out = {}
    out.update(first_pattern())
    out.update(second_pattern())
    out.update(zrn_layers())
    # The background the layered picture shows where no layer is.
    out[24257] = pattern()
    return out


def main():
    lines = ["KWRESLIB 1",
             "# KW-MF4500 mixed-size picture library, written by scripts/mkmixsize.py: do not edit.",
             "[bitmaps]"]
    for key, canvas in sorted(pictures().items()):
        lines.append("%d = base64:%s" % (key, base64.b64encode(canvas.bmp()).decode()))
    with open(sys.argv[1], "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
