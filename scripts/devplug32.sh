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

# Succeeds when a trivial 32-bit program builds and runs here; otherwise prints why not.
can_run_32bit() {
  if [ -n "${KWPF_NO_32BIT:-}" ]; then
    echo "KWPF_NO_32BIT is set"
    return 1
  fi
  local dir rc=0
  dir=$(mktemp -d)
  printf 'int main(void) { return 0; }\n' > "$dir/probe.c"
  if ! "${CC:-cc}" -m32 "$dir/probe.c" -o "$dir/probe" > "$dir/log" 2>&1; then
    echo "a 32-bit program cannot be built: $(head -n 1 "$dir/log")"
    rc=1
  elif ! ( "$dir/probe" ) > "$dir/log" 2>&1; then
    echo "a 32-bit program cannot start: $(grep -m 1 -o '[^:]*$' "$dir/log" | sed 's/^ *//')"
    rc=1
  fi
  rm -rf "$dir"
  return $rc
}

cmake -S devplug -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKWPF_DEVPLUG32=ON -DKWPF_SANITIZE=ON
cmake --build "$build" -j "$JOBS"
if why=$(can_run_32bit); then
  ctest --test-dir "$build" --output-on-failure -j "$JOBS"
else
  echo "32-bit tests skipped: this machine cannot run 32-bit programs ($why); the 32-bit plug-in and its tests were built."
fi
