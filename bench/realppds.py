#!/usr/bin/env python3
"""Writes out the real PPDs near the benchmark's sizes from Debian's compressed PPD archives.

Debian's openprinting-ppds package keeps its 6,649 PPDs in one compressed archive, a CUPS driver
program (/usr/lib/cups/driver/openprinting-ppds) that prints a PPD when asked for it by name. Asking
it once per PPD decompresses the archive from its start every time (about a second each); this reads
the archive's index once and writes every PPD whose size is near one of the given sizes (80 KB and
640 KB unless told, within 10%) into the folder, as plain .ppd files the benchmark can find:

    python3 bench/realppds.py OUT [--near BYTES ...] [--tolerance 0.10]

A driver program that is not such an archive is passed over with a note.
"""
import argparse
import base64
import importlib.machinery
import importlib.util
import json
import lzma
import os
import sys

DRIVER_FOLDER = "/usr/lib/cups/driver"
ARCHIVES = ["openprinting-ppds"]


def load_index(program):
    """The archive's index ({name: [offset, length, ...]}) and its decompressed PPD texts."""
    loader = importlib.machinery.SourceFileLoader("kwpf_ppd_archive", program)
    spec = importlib.util.spec_from_loader(loader.name, loader)
    module = importlib.util.module_from_spec(spec)
    saved = sys.argv
    sys.argv = [program]
    try:
        loader.exec_module(module)  # defines the archive's functions; main() runs only as a program
    finally:
        sys.argv = saved
    if not hasattr(module, "ppds_compressed_b64"):
        raise ValueError("no compressed index")
    index = json.loads(lzma.decompress(base64.b64decode(module.ppds_compressed_b64)).decode("ascii"))
    texts = lzma.decompress(base64.b64decode(index.pop("ARCHIVE").encode("ascii")))
    return index, texts


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out", help="folder to write the PPDs into")
    parser.add_argument("--near", type=int, action="append", help="a size in bytes (repeatable)")
    parser.add_argument("--tolerance", type=float, default=0.10, help="how near, as a fraction of the size")
    args = parser.parse_args()
    sizes = args.near or [80 * 1024, 640 * 1024]
    os.makedirs(args.out, exist_ok=True)
    written = 0
    for name in ARCHIVES:
        program = os.path.join(DRIVER_FOLDER, name)
        if not os.path.isfile(program):
            print(f"{program}: not installed (Debian package {name})", file=sys.stderr)
            continue
        try:
            index, texts = load_index(program)
        except (ValueError, KeyError, OSError, lzma.LZMAError, SyntaxError) as error:
            print(f"{program}: not a PPD archive this script reads ({error})", file=sys.stderr)
            continue
        for key, entry in sorted(index.items()):
            offset, length = int(entry[0]), int(entry[1])
            if not any(abs(length - size) <= args.tolerance * size for size in sizes):
                continue
            text = texts[offset:offset + length]
            if len(text) != length or not text.startswith(b"*PPD-Adobe"):
                continue
            # The archive's names are paths of their own ("0/ppd/openprinting/Maker/Model.ppd"):
            # flattened so that nothing is written outside the folder.
            parts = [part for part in key.split("/") if part not in ("", ".", "..") and not part.isdigit()]
            if parts and parts[0] == "ppd":
                parts = parts[1:]
            target = os.path.join(args.out, "_".join(parts))
            with open(target, "wb") as out:
                out.write(text)
            written += 1
    print(f"{written} PPDs written into {args.out}")
    return 0 if written else 1


if __name__ == "__main__":
    sys.exit(main())
