#!/usr/bin/env bash
# Prints the sample document on the sample PostScript printer through both plug-ins and the
# stand-in PostScript core, then renders the job's pages to PNG files with Ghostscript.
#   scripts/print-sample.sh [build folder] [output folder] [FEATURE=OPTION...]
# Defaults: build, print-sample. The job is <output>/sample.prn, the pages <output>/page-N.png.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=${2:-print-sample}
shift $(( $# > 2 ? 2 : $# ))
command -v gs >/dev/null || { echo "Ghostscript (gs) is needed: apt-get install ghostscript" >&2; exit 1; }
mkdir -p "$out"
rm -rf "$out/machine" "$out"/page-*.png
"$build/tools/kwhost" --machine-root "$out/machine" print "KW-MF4500 PS" tests/print/data/sample.txt "$@" \
  -j "$out/sample.prn"
# Ghostscript reads the PostScript of the job: from "%!PS-Adobe" on, up to the PJL trailer.
awk 'found || /^%!PS-Adobe/ {found = 1} found {if (index($0, "\033%-12345X")) exit; print}' \
  "$out/sample.prn" > "$out/sample.ps"
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r100 -sOutputFile="$out/page-%d.png" "$out/sample.ps"
echo "pages: $(ls "$out"/page-*.png | tr '\n' ' ')"
