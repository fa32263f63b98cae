#!/usr/bin/env python3
"""Checks that the folders of a library include each other only downwards.

Each library root (pf/common, pf/ui, ...) holds a file layers.txt: one line a layer, the lowest
first, each line the folders of that layer separated by blanks ('#' starts a comment). A file may
include, by the include-by-path convention ("folder/file.h"), headers of its own folder, of the
other folders of its layer and of the layers below; an include of a higher layer is an error, as
is a folder that the file does not name. The check also counts the pairs of folders that include
each other, which it prints.

    scripts/check-layers.py [library root...]     (default: every folder with a layers.txt)
Exit status 1 when a rule is broken, 2 when the input is wrong.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"(([^/"]+)/[^"]+)"')


def read_layers(root):
    layers = []
    with open(os.path.join(root, "layers.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].split()
            if line:
                layers.append(line)
    return {folder: level for level, names in enumerate(layers) for folder in names}


def check(root):
    level = read_layers(root)
    folders = sorted(d for d in os.listdir(root) if os.path.isdir(os.path.join(root, d)))
    problems = []
    for folder in folders:
        if folder not in level:
            problems.append(f"{root}/{folder}: not named in {root}/layers.txt")
    for folder in level:
        if folder not in folders:
            problems.append(f"{root}/layers.txt names {folder}, which is no folder")
    edges = set()
    for folder in folders:
        for dirpath, _, files in os.walk(os.path.join(root, folder)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(dirpath, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        # A header of another library's folder of the same name is no include here.
                        if (not m or m.group(2) not in folders or m.group(2) == folder or
                                not os.path.isfile(os.path.join(root, m.group(1)))):
                            continue
                        target = m.group(2)
                        edges.add((folder, target))
                        if folder in level and target in level and level[target] > level[folder]:
                            problems.append(f"{path}:{number}: {folder} (layer {level[folder] + 1}) includes "
                                            f"{target} (layer {level[target] + 1}), a layer above it")
    mutual = sorted((a, b) for (a, b) in edges if a < b and (b, a) in edges)
    shown = os.path.relpath(root, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    print(f"{shown}: {len(folders)} folders in {max(level.values(), default=-1) + 1} layers; "
          f"{len(mutual)} pair(s) of folders include each other" +
          (": " + ", ".join(f"{a}/{b}" for a, b in mutual) if mutual else ""))
    return problems


def main(argv):
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    roots = argv or sorted(os.path.relpath(d, here) for top in ("pf", "devplug", "platform", "tools")
                           for d, _, files in os.walk(os.path.join(here, top)) if "layers.txt" in files)
    problems = []
    for root in roots:
        path = os.path.join(here, root)
        if not os.path.isfile(os.path.join(path, "layers.txt")):
            print(f"{root} has no layers.txt", file=sys.stderr)
            return 2
        problems += check(path)
    for p in problems:
        print(os.path.relpath(p, here) if p.startswith(here) else p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
