#!/usr/bin/env bash
# scripts/devplug32.sh always builds the 32-bit plug-in and its tests, runs the tests only where a
# 32-bit program can start, and otherwise says in one line that they were skipped and why.
# cmake, ctest and cc are recorders here, so no 32-bit code is built.
#   devplug32_test.sh <path of devplug32.sh>
set -uo pipefail
script=$1
# Without its own folder the recorders below would be written over the machine's commands.
work=$(mktemp -d) && [ -n "$work" ] || { echo "cannot make a temporary folder" >&2; exit 1; }
trap 'rm -rf "$work"' EXIT
failures=0

# A recorder for cmake and ctest; CTEST_RC sets ctest's exit status.
mkdir -p "$work/bin"
for tool in cmake ctest; do
  cat > "$work/bin/$tool" <<STUB
#!/usr/bin/env bash
echo "$tool \$*" >> "$work/calls"
[ "$tool" = ctest ] && exit \${CTEST_RC:-0}
exit 0
STUB
  chmod +x "$work/bin/$tool"
done
# A C compiler that makes, for "-o FILE", a program that starts (PROBE=runs) or a file the
# kernel refuses to start, as a 32-bit program on a 64-bit-only kernel (PROBE=refused).
cat > "$work/bin/cc" <<STUB
#!/usr/bin/env bash
out=""
while [ \$# -gt 0 ]; do [ "\$1" = -o ] && out=\$2; shift; done
if [ "\$PROBE" = runs ]; then printf '#!/bin/sh\nexit 0\n' > "\$out"; else printf '\177ELF\001\001\001' > "\$out"; fi
chmod +x "\$out"
STUB
chmod +x "$work/bin/cc"

# run <name> <expected status> <ctest runs: yes|no> <text the output must have, or "">
#     [environment assignments...]
run() {
  local name=$1 want_rc=$2 want_ctest=$3 want_text=$4
  shift 4
  rm -f "$work/calls"
  local output rc=0
  output=$(env PATH="$work/bin:$PATH" CC=cc JOBS=2 "$@" bash "$script" "$work/build32" 2>&1) || rc=$?
  local ok=1
  [ "$rc" = "$want_rc" ] || { echo "$name: exit status $rc, expected $want_rc"; ok=0; }
  grep -q '^cmake -S devplug -B .*-DKWPF_DEVPLUG32=ON' "$work/calls" 2>/dev/null ||
    { echo "$name: the 32-bit build was not configured"; ok=0; }
  grep -q "^cmake --build $work/build32 -j 2" "$work/calls" 2>/dev/null ||
    { echo "$name: the 32-bit build did not run"; ok=0; }
  if [ "$want_ctest" = yes ]; then
    grep -q "^ctest --test-dir $work/build32" "$work/calls" || { echo "$name: the tests did not run"; ok=0; }
  elif grep -q '^ctest' "$work/calls"; then
    echo "$name: the tests ran"; ok=0
  fi
  if [ -n "$want_text" ] && ! grep -qF -- "$want_text" <<< "$output"; then
    echo "$name: output lacks \"$want_text\":"; echo "$output"; ok=0
  fi
  if [ "$want_ctest" = yes ] && grep -q 'skipped' <<< "$output"; then
    echo "$name: says the tests were skipped"; ok=0
  fi
  if [ $ok = 1 ]; then echo "ok: $name"; else failures=$((failures + 1)); fi
}

run "a machine that runs 32-bit programs" 0 yes "" PROBE=runs
run "a failing 32-bit test fails the step" 8 yes "" PROBE=runs CTEST_RC=8
run "a kernel that refuses 32-bit programs" 0 no \
  "32-bit tests skipped: this machine cannot run 32-bit programs (a 32-bit program cannot start" PROBE=refused
run "the switch that simulates such a machine" 0 no \
  "32-bit tests skipped: this machine cannot run 32-bit programs (KWPF_NO_32BIT is set)" PROBE=runs KWPF_NO_32BIT=1

[ $failures = 0 ] || { echo "$failures case(s) failed"; exit 1; }
