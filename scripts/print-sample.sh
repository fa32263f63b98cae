#!/usr/bin/env bash
# Prints the sample document on the sample PostScript printer through both plug-ins and the
# stand-in PostScript core, then renders the job's pages to PNG files with Ghostscript.
#   scripts/print-sample.sh [build folder] [output folder] [FEATURE=OPTION | dialog choice...]
# The print dialog's choices kept in the public DEVMODE are kwhost's options: --orientation
# portrait|landscape, --copies N, --collate on|off, --duplex none|long|short, --color color|mono,
# --paper NAME (e.g. scripts/print-sample.sh build-release out --orientation landscape --copies 2).
# Defaults: build-release, print-sample. On a fresh machine it installs the Debian packages it
# needs and, when the build folder lacks the driver host or the device-communication stand-ins
# (the library and the simulated device the README's auto-configuration uses), makes a Release
# build of them there first.
# The job is <output>/sample.prn, the pages <output>/page-N.png (listed in <output>/pages.txt; a
# later run removes those and no other file). A setting that the constraint rules refuse is named
# with the reason, and the script stops with exit status 3.
#   JOBS=<n>   parallel build jobs (default: the number of cores)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
build=${1:-build-release}
out=${2:-print-sample}
shift $(( $# > 2 ? 2 : $# ))

kwpf_install_packages cmake ninja-build g++ libxml2-dev libfreetype-dev fonts-dejavu-core libcups2-dev \
  libcairo2-dev ghostscript
if [ ! -x "$build/tools/kwhost" ] || [ ! -f "$build/platform/kwstubadc.so" ] || [ ! -x "$build/platform/kwadcdevice" ]; then
  echo "Building the plug-ins, the driver host and the device-communication stand-ins in $build (Release)"
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKWPF_TESTS=OFF -DKWPF_BENCH=OFF \
      -DKWPF_WERROR=OFF
  fi
  cmake --build "$build" -j "$JOBS" --target kwhost kwstubadc kwadcdevice
fi

[ -n "$out" ] || { echo "print-sample: no output folder" >&2; exit 2; }
mkdir -p -- "$out"
# The stand-in Windows' machine root is a new folder of the run's own, gone when the run ends.
machine=$(mktemp -d "$out/machine.XXXXXX") || machine=""
if [ -z "$machine" ] || [ ! -d "$machine" ]; then
  echo "print-sample: cannot make a machine root of its own in $out" >&2
  exit 2
fi
trap 'rm -rf -- "$machine"' EXIT
# The pages of the run before, as it listed them: the only files it removes.
if [ -f "$out/pages.txt" ]; then
  while IFS= read -r page; do
    [[ "$page" =~ ^page-[0-9]+\.png$ ]] && rm -f -- "$out/$page"
  done < "$out/pages.txt"
  rm -f -- "$out/pages.txt"
fi
rc=0
"$build/tools/kwhost" --machine-root "$machine" print "KW-MF4500 PS" tests/print/data/sample.txt "$@" \
  -j "$out/sample.prn" > "$out/report.txt" || rc=$?
cat "$out/report.txt"
if [ $rc -eq 3 ]; then
  # The host's report has a block per change: "change F=O", the engine's message and the
  # settings that forbid it ("because F=O"), then its result.
  awk '
    /^change / { change = substr($0, 8); message = ""; because = "" }
    /^  message=/ { message = substr($0, 11) }
    /^  because / { because = because (because == "" ? "" : ", ") substr($0, 11) }
    /^  result=/ && $0 !~ /^  result=applied/ {
      why = because != "" ? "because " because : substr($0, 10)
      if (message != "" && message != "none") why = why " (" message ")"
      verb = $0 ~ /^  result=not kept/ ? "was not kept: " : "was refused: "
      print "print-sample: the setting " change " " verb why
    }' "$out/report.txt" >&2
  echo "print-sample: nothing rendered; change or leave out the refused setting" >&2
  exit 3
elif [ $rc -ne 0 ]; then
  exit $rc
fi

# Ghostscript reads the PostScript of the job: what the job header hands the interpreter (after
# "@PJL ENTER LANGUAGE=POSTSCRIPT", so a fax cover page ahead of the document is among it), else
# from "%!PS-Adobe" on, up to the PJL trailer.
awk 'found && index($0, "\033%-12345X") {exit}
     found {print}
     !found && /^@PJL ENTER LANGUAGE=POSTSCRIPT/ {found = 1}
     !found && /^%!PS-Adobe/ {found = 1; print}' \
  "$out/sample.prn" > "$out/sample.ps"
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r100 -sOutputFile="$out/page-%d.png" "$out/sample.ps"
pages=$(cd "$out" && ls page-*.png | sort -t- -k2 -n)
printf '%s\n' "$pages" > "$out/pages.txt"
echo "pages: $(for page in $pages; do printf '%s ' "$out/$page"; done)"
