#!/usr/bin/env python3
"""Writes dialog templates (Windows' DLGTEMPLATEEX layout) from a small text description.

    dialog FILE x y cx cy "title" [STYLE...]
      font POINTS "face"
      CLASS ID "text" x y cx cy [STYLE...]
    end

CLASS is button, edit, static, listbox, combobox or a window class name; ID -1 is a label with
no id. STYLE words are the Windows names below; '#' starts a comment line.
Usage: mkdlg.py SOURCE OUTPUT_FOLDER
"""
import shlex
import struct
import sys
from pathlib import Path

STYLES = {
    "WS_CHILD": 0x40000000, "WS_VISIBLE": 0x10000000, "WS_DISABLED": 0x08000000, "WS_BORDER": 0x00800000,
    "WS_VSCROLL": 0x00200000, "WS_GROUP": 0x00020000, "WS_TABSTOP": 0x00010000, "WS_POPUP": 0x80000000,
    "WS_CAPTION": 0x00C00000, "WS_SYSMENU": 0x00080000,
    "DS_SETFONT": 0x40, "DS_MODALFRAME": 0x80, "DS_CONTROL": 0x400, "DS_3DLOOK": 0x4,
    "BS_PUSHBUTTON": 0x0, "BS_DEFPUSHBUTTON": 0x1, "BS_AUTOCHECKBOX": 0x3, "BS_AUTORADIOBUTTON": 0x9,
    "BS_GROUPBOX": 0x7,
    "ES_AUTOHSCROLL": 0x80, "ES_NUMBER": 0x2000, "ES_PASSWORD": 0x20,
    "SS_LEFT": 0x0, "SS_RIGHT": 0x2, "SS_CENTER": 0x1, "SS_ETCHEDHORZ": 0x10, "SS_SUNKEN": 0x1000,
    "CBS_DROPDOWNLIST": 0x3,
    "CBS_DROPDOWN": 0x2, "CBS_AUTOHSCROLL": 0x40, "ES_MULTILINE": 0x4, "ES_WANTRETURN": 0x1000,
    "LBS_OWNERDRAWFIXED": 0x10, "LBS_HASSTRINGS": 0x40,
    "LBS_NOTIFY": 0x1,
    "CBS_OWNERDRAWFIXED": 0x10, "CBS_HASSTRINGS": 0x200, "ES_PASSWORD": 0x20, "SS_NOTIFY": 0x100,
    "ES_MULTILINE": 0x4, "ES_AUTOVSCROLL": 0x40, "ES_READONLY": 0x800,
    "UDS_ALIGNRIGHT": 0x4, "UDS_ARROWKEYS": 0x20,
    "LBS_OWNERDRAWFIXED": 0x10, "LBS_HASSTRINGS": 0x40, "CBS_DROPDOWN": 0x2, "CBS_OWNERDRAWFIXED": 0x10,
    "CBS_HASSTRINGS": 0x200, "ES_READONLY": 0x800, "ES_MULTILINE": 0x4, "SS_BITMAP": 0xE,
    "LBS_OWNERDRAWFIXED": 0x10, "LBS_HASSTRINGS": 0x40,
}
CLASSES = {"button": 0x80, "edit": 0x81, "static": 0x82, "listbox": 0x83, "scrollbar": 0x84, "combobox": 0x85}


def text(value):
    return value.encode("utf-16-le") + b"\0\0"


def align(data):
    return data + b"\0" * (-len(data) % 4)


def style_of(words):
    value = 0
    for word in words:
        if word not in STYLES:
            raise SystemExit(f"unknown style {word}")
        value |= STYLES[word]
    return value


def build(dialog):
    x, y, cx, cy = dialog["rect"]
    style = dialog["style"] | STYLES["DS_SETFONT"]
    data = struct.pack("<HHIIIHhhhh", 1, 0xFFFF, 0, 0, style, len(dialog["items"]), x, y, cx, cy)
    data += b"\0\0" + b"\0\0" + text(dialog["title"])
    points, face = dialog["font"]
    data += struct.pack("<HHBB", points, 400, 0, 1) + text(face)
    for item in dialog["items"]:
        data = align(data)
        ix, iy, icx, icy = item["rect"]
        data += struct.pack("<IIIhhhhI", 0, 0, item["style"], ix, iy, icx, icy, item["id"] & 0xFFFFFFFF)
        cls = item["class"]
        data += struct.pack("<HH", 0xFFFF, CLASSES[cls]) if cls in CLASSES else text(cls)
        data += text(item["text"]) + b"\0\0"
    return data


def main():
    source, out = Path(sys.argv[1]), Path(sys.argv[2])
    dialog = None
    for number, line in enumerate(source.read_text().splitlines(), 1):
        words = shlex.split(line, comments=True)
        if not words:
            continue
        if words[0] == "dialog":
            dialog = {"file": words[1], "rect": tuple(map(int, words[2:6])), "title": words[6],
                      "style": style_of(words[7:]), "font": (8, "MS Shell Dlg"), "items": []}
        elif words[0] == "font":
            dialog["font"] = (int(words[1]), words[2])
        elif words[0] == "end":
            (out / dialog["file"]).write_bytes(build(dialog))
            dialog = None
        else:
            cls, ident, caption = words[0], int(words[1]), words[2]
            base = STYLES["WS_CHILD"] | STYLES["WS_VISIBLE"]
            dialog["items"].append({"class": cls, "id": ident, "text": caption,
                                    "rect": tuple(map(int, words[3:7])), "style": base | style_of(words[7:])})


if __name__ == "__main__":
    main()
