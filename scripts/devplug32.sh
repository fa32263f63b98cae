#!/usr/bin/env bash
# qmtdevplug is a 32-bit library in the field: builds it, its host stand-ins and its tests as
# 32-bit code (Debian multilib; GoogleTest from /usr/src/googletest) and runs the tests where this
# machine can run 32-bit programs. Where it cannot (a kernel built without 32-bit support), the
# build still shows that the code builds as 32-bit, and one line says that the tests were skipped
# and why.
#   scripts/devplug32.sh [build folder]     (default: build-devplug32)
#   JOBS=<n>          parallel build and test jobs (default: the number of cores)
#   KWPF_NO_32BIT=1   behave as on a machine that cannot run 32-bit programs
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
build=${1:-build-devplug32}

# The probe's own temporary folder. Without one (a full disk, an unusable TMPDIR) the step
# stops here: the probe's files would otherwise land wherever an empty name points.
probe=$(mktemp -d) || { echo "cannot make a temporary folder for the 32-bit probe" >&2; exit 1; }
if [ -z "$probe" ] || [ ! -d "$probe" ]; then
  echo "cannot make a temporary folder for the 32-bit probe (mktemp gave '$probe')" >&2
  exit 1
fi
trap 'rm -rf -- "$probe"' EXIT

# Succeeds when a trivial 32-bit program builds and runs here; otherwise prints why not.
can_run_32bit() {
  if [ -n "${KWPF_NO_32BIT:-}" ]; then
    echo "KWPF_NO_32BIT is set"
    return 1
  fi
  printf 'int main(void) { return 0; }\n' > "$probe/probe.c" || { echo "the probe cannot be written"; return 1; }
  if ! "${CC:-cc}" -m32 "$probe/probe.c" -o "$probe/probe" > "$probe/log" 2>&1; then
    echo "a 32-bit program cannot be built: $(head -n 1 "$probe/log")"
    return 1
  elif ! ( "$probe/probe" ) > "$probe/log" 2>&1; then
    echo "a 32-bit program cannot start: $(grep -m 1 -o '[^:]*$' "$probe/log" | sed 's/^ *//')"
    return 1
  fi
}

cmake -S devplug -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKWPF_DEVPLUG32=ON -DKWPF_SANITIZE=ON
cmake --build "$build" -j "$JOBS"
if why=$(can_run_32bit); then
  ctest --test-dir "$build" --output-on-failure -j "$JOBS"
else
  echo "32-bit tests skipped: this machine cannot run 32-bit programs ($why); the 32-bit plug-in and its tests were built."
fi
