#!/usr/bin/env python3
"""Compares the control classes declared in the sources with the expected tree.

    check_control_classes.py EXPECTED SOURCE_FOLDER...

EXPECTED (control_classes.txt) names, for each base, every class derived directly from it. The
sources are read for their class declarations: every class whose bases lead to CCtrlBase must be
listed under each of its direct bases and nowhere else, every listed class must exist, a class
marked abstract must have no objects of its own (a pure virtual operation, or constructors that
only derived classes reach), and the namespace of each is Kwpf unless the list names it as
outside. Prints each difference; exit status 1 when there is
one, 2 when the input cannot be read.
"""
import re
import sys
from pathlib import Path

ROOT = "CCtrlBase"


def read_expected(path):
    """(bases: class -> set of direct bases, abstract: set, outside: set)."""
    entries = []
    for line in Path(path).read_text().splitlines():
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        if line[0].isspace():
            if not entries:
                raise ValueError("a continuation line before any entry")
            entries[-1] += " " + line.strip()
        else:
            entries.append(line.strip())
    bases, abstract, outside = {}, set(), set()
    for entry in entries:
        head, sep, rest = entry.partition(":")
        if not sep:
            raise ValueError("an entry without ':': " + entry)
        names = [n.strip() for n in rest.split(",") if n.strip()]
        if head.strip() == "outside Kwpf":
            outside.update(names)
            continue
        base = head.strip()
        for name in names:
            marked = name.endswith("(abstract)")
            name = name.replace("(abstract)", "").strip()
            if not re.fullmatch(r"\w+", name):
                raise ValueError("not a class name: " + name)
            bases.setdefault(name, set()).add(base)
            if marked:
                abstract.add(name)
    return bases, abstract, outside


def strip_comments_and_literals(text):
    # Keeps the length of the text, so positions stay comparable.
    def blank(match):
        return re.sub(r"[^\n]", " ", match.group(0))
    pattern = r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\''
    return re.sub(pattern, blank, text, flags=re.S)


def matching_brace(text, open_at):
    depth = 0
    for i in range(open_at, len(text)):
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
            if depth == 0:
                return i
    return len(text)


DECLARATION = re.compile(r"\b(class|struct)\s+(\w+)\s*(?:final\s*)?(?::(?!:)\s*([^{;()]*))?\{")
NAMESPACE = re.compile(r"\bnamespace\s+(\w+)\s*\{")


def scan_source(path, classes):
    text = strip_comments_and_literals(path.read_text(errors="replace"))
    # The namespace around each position: the namespaces whose braces enclose it.
    spans = []
    for match in NAMESPACE.finditer(text):
        start = match.end() - 1
        spans.append((start, matching_brace(text, start), match.group(1)))
    for match in DECLARATION.finditer(text):
        kind, name, base_text = match.groups()
        base_text = base_text or ""
        namespaces = [n for (s, e, n) in spans if s < match.start() < e]
        body_start = match.end() - 1
        body = text[body_start + 1:matching_brace(text, body_start)]
        bases = []
        for base in base_text.split(","):
            base = re.sub(r"\b(public|protected|private|virtual)\b", "", base).strip()
            base = re.sub(r"^(::)?(Kwpf::)?", "", base)
            if base:
                bases.append(base)
        # Helper types of one file may share a name with another file's: only a control class
        # declared twice is a fault.
        classes.setdefault(name, []).append({"bases": bases, "namespace": "::".join(namespaces), "body": body,
                                             "kind": kind, "where": str(path)})


def top_level(body):
    """The body's text outside nested braces and parentheses' contents kept."""
    out, depth = [], 0
    for ch in body:
        if ch == "{":
            depth += 1
            out.append(" ")
        elif ch == "}":
            depth -= 1
            out.append(";")
        else:
            out.append(ch if depth == 0 else " ")
    return "".join(out)


def is_abstract(name, info):
    body = top_level(info["body"])
    if re.search(r"\)\s*(?:const\s*)?(?:noexcept\s*)?(?:override\s*)?(?:final\s*)?=\s*0\s*;", body):
        return True
    # Constructors reached only by derived classes: every constructor (written or inherited) is
    # declared in a protected or private part.
    access = "private" if info["kind"] == "class" else "public"
    constructors = []
    for token in re.finditer(r"\b(public|protected|private)\s*:(?!:)|\b(?:using\s+[\w:]+::)?(\w+)\s*\(", body):
        if token.group(1):
            access = token.group(1)
        elif token.group(2) == name:
            constructors.append(access)
    return bool(constructors) and all(a != "public" for a in constructors)


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        expected, abstract, outside = read_expected(argv[1])
        classes = {}
        for folder in argv[2:]:
            files = sorted(p for p in Path(folder).rglob("*") if p.suffix in (".h", ".cpp"))
            if not files:
                raise ValueError("no sources under " + folder)
            for path in files:
                scan_source(path, classes)
    except (OSError, ValueError) as error:
        print("cannot compare: %s" % error, file=sys.stderr)
        return 2

    def leads_to_root(name, seen=()):
        if name == ROOT:
            return True
        if name in seen or name not in classes:
            return False
        return any(leads_to_root(b, seen + (name,)) for info in classes[name] for b in info["bases"])

    problems = []
    if ROOT not in classes:
        problems.append("%s is not declared in the sources" % ROOT)
    controls = sorted(n for n in classes if n != ROOT and leads_to_root(n))
    for name in controls:
        if len(classes[name]) > 1:
            problems.append("%s is declared more than once: %s" %
                            (name, ", ".join(info["where"] for info in classes[name])))
            continue
        info = classes[name][0]
        bases = set(info["bases"])
        if name not in expected:
            problems.append("%s (%s, under %s) is not in the expected tree" %
                            (name, info["where"], ", ".join(sorted(bases))))
            continue
        if bases != expected[name]:
            problems.append("%s derives from %s; expected directly from %s" %
                            (name, ", ".join(sorted(bases)), ", ".join(sorted(expected[name]))))
        if name in abstract and not is_abstract(name, info):
            problems.append("%s has objects of its own; it should be abstract" % name)
        wanted = "" if name in outside else "Kwpf"
        if info["namespace"] != wanted:
            problems.append("%s is declared in the namespace '%s'; expected '%s'" % (name, info["namespace"], wanted))
    for name in sorted(set(expected) - set(controls)):
        if name in classes:
            problems.append("%s (%s) does not derive from %s" % (name, classes[name][0]["where"], ROOT))
        else:
            problems.append("%s is not declared in the sources" % name)
    for name in sorted(outside - set(expected)):
        problems.append("%s is listed outside the namespace but not in the tree" % name)
    for problem in problems:
        print(problem)
    print("%d control classes compared, %d difference(s)" % (len(controls), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
