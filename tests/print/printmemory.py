#!/usr/bin/env python3
"""A long print job costs kwhost no more memory than a short one.

Prints a text of 10 pages and one of 3,000 pages on the sample PostScript printer (through the
rendering plug-in, into a job file) and compares the peak memory of the two kwhost processes:
the long job may cost at most a few MB more. Usage: printmemory.py <kwhost> <folder>
The machine root is a new folder of the run's own inside <folder>, removed when the run ends;
nothing else there is touched.
"""
import os
import shutil
import sys
import tempfile

LINES_PER_PAGE = 60
MOST_EXTRA_KB = 4 * 1024


def write_text(path, pages):
    with open(path, "w", encoding="latin-1") as text:
        for line in range(pages * LINES_PER_PAGE):
            text.write("Line %06d of the long document, with some words to fill it: %s\n" % (line, "x" * (line % 20)))


def peak_kb(kwhost, root, text, pages):
    job = os.path.join(root, "job.ps")
    pid = os.fork()
    if pid == 0:
        os.execv(kwhost, [kwhost, "--machine-root", root, "print", "KW-MF4500 PS", text, "-j", job])
    _, status, usage = os.wait4(pid, 0)
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        sys.exit("kwhost print of %d pages failed (status %d)" % (pages, status))
    with open(job, "rb") as spooled:
        spooled_bytes = spooled.read()
    if spooled_bytes.count(b"\n%%Page: ") != pages or b"%%EOF" not in spooled_bytes[-64:]:
        sys.exit("the job file of %d pages is not whole" % pages)
    os.remove(job)
    return usage.ru_maxrss


def main():
    kwhost, folder = sys.argv[1], sys.argv[2]
    if not folder:
        sys.exit("no folder given for the machine root")
    try:
        os.makedirs(folder, exist_ok=True)
        root = tempfile.mkdtemp(prefix="root.", dir=folder)
    except OSError as error:
        sys.exit("cannot make a machine root of its own in %s: %s" % (folder, error))
    try:
        short_text, long_text = os.path.join(root, "short.txt"), os.path.join(root, "long.txt")
        write_text(short_text, 10)
        write_text(long_text, 3000)
        peak_kb(kwhost, root, short_text, 10)  # installs the printers
        short_kb = peak_kb(kwhost, root, short_text, 10)
        long_kb = peak_kb(kwhost, root, long_text, 3000)
        print("peak memory: 10 pages %d KB, 3,000 pages %d KB" % (short_kb, long_kb))
        if long_kb - short_kb > MOST_EXTRA_KB:
            sys.exit("the long job took %d KB more than the short one (at most %d)" % (long_kb - short_kb, MOST_EXTRA_KB))
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
