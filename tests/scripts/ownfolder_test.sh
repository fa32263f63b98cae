#!/usr/bin/env bash
# The scripts of scripts/ and tests/ work only in folders of their own. Without one (mktemp fails
# or answers no name, TMPDIR is not there, the folder argument is empty) each stops, says why and
# neither builds, runs nor writes anything; given a folder that holds files of someone else, each
# leaves them and removes only what it made.
# The scripts run in a throw-away root: a mount namespace whose "/" is an empty folder of this
# test with the system's folders bound in read-only, so that a script that went on regardless
# would write there, where the test sees it, and nowhere else. The programs they call (kwhost,
# cmake, ctest, git, the C compiler, mktemp when it is to fail) are recorders.
#   ownfolder_test.sh <source folder>
set -uo pipefail
src=$1

# Exit status of a run that cannot make its throw-away root: the test is skipped (CTest says so),
# as running the scripts against the real root is what it must not do.
skipped=77

if [ "${KWPF_OWNFOLDER_INSIDE:-}" != 1 ]; then
  if ! unshare --mount --map-root-user true 2>/dev/null; then
    echo "skipped: this machine gives a test no mount namespace of its own (unshare --mount --map-root-user)"
    exit $skipped
  fi
  work=$(mktemp -d) || work=""
  [ -n "$work" ] && [ -d "$work" ] || { echo "cannot make a temporary folder" >&2; exit 1; }
  trap 'rm -rf -- "$work"' EXIT
  KWPF_OWNFOLDER_INSIDE=1 KWPF_OWNFOLDER_WORK=$work unshare --mount --map-root-user --fork bash "$0" "$@"
  exit $?
fi

work=$KWPF_OWNFOLDER_WORK
jail=$work/root
mkdir -p "$jail" "$work/bin" "$work/tmp"
chroot=$(command -v chroot || echo /usr/sbin/chroot)
mount --make-rprivate / && mount -t tmpfs -o size=16m tmpfs "$jail" ||
  { echo "skipped: the throw-away root cannot be mounted here"; exit $skipped; }
# The system's folders, read-only; the folder of this test's own files (it lies in the temporary
# folder) writable.
for entry in /*; do
  name=${entry#/}
  if [ -L "$entry" ]; then
    ln -s "$(readlink "$entry")" "$jail/$name"
  elif [ -d "$entry" ]; then
    mkdir "$jail/$name"
    case "$name" in
      proc | dev | sys) mount --rbind "$entry" "$jail/$name" ;;
      tmp) mount --bind "$entry" "$jail/$name" ;;
      *) mount --rbind "$entry" "$jail/$name" && mount -o remount,bind,ro "$jail/$name" ;;
    esac || { echo "skipped: $entry cannot be bound into the throw-away root"; exit $skipped; }
  fi
done
baseline=$(ls -A "$jail")

# Recorders: each call is written to $work/calls; kwhost fails unless KWHOST_RC says otherwise.
for tool in kwhost cmake ctest git cc kwadcdevice; do
  cat > "$work/bin/$tool" <<STUB
#!/usr/bin/env bash
echo "$tool \$*" >> "$work/calls"
[ "$tool" = kwhost ] && exit \${KWHOST_RC:-1}
exit 0
STUB
  chmod +x "$work/bin/$tool"
done
# Every package counts as installed.
printf '#!/bin/sh\nprintf "install ok installed"\n' > "$work/bin/dpkg-query"
chmod +x "$work/bin/dpkg-query"
# mktemp as on a full disk: MKTEMP=fails ends with an error, MKTEMP=empty answers no name.
real_mktemp=$(command -v mktemp)
cat > "$work/bin/mktemp" <<STUB
#!/usr/bin/env bash
case "\${MKTEMP:-}" in
  fails) echo "mktemp: No space left on device" >&2; exit 1 ;;
  empty) exit 0 ;;
esac
exec "$real_mktemp" "\$@"
STUB
chmod +x "$work/bin/mktemp"
mkdir -p "$work/build/tools" "$work/build/platform"
cp "$work/bin/kwhost" "$work/build/tools/kwhost"
# print-sample.sh also wants the device-communication stand-ins beside the host, or it builds.
: > "$work/build/platform/kwstubadc.so"
cp "$work/bin/kwhost" "$work/build/platform/kwadcdevice"

failures=0
# check <name> <expected status, or "fails" for any but 0> <text the output must have, or "">
#       <files that must still be there, ,-separated, or ""> <may it call programs: yes|no>
#       -- <environment...> -- <command...>
# Runs the command in the throw-away root from an empty folder and checks that nothing was
# written at the root or beside it, that the given files are still there, and, unless it may,
# that it called nothing.
check() {
  local name=$1 want_rc=$2 want_text=$3 kept=$4 may_call=$5
  shift 5
  [ "$1" = -- ] && shift
  local environment=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do environment+=("$1"); shift; done
  shift
  rm -rf "$work/calls" "$work/cwd"
  mkdir "$work/cwd"
  local output rc=0 ok=1
  output=$("$chroot" "$jail" env -i PATH="$work/bin:/usr/bin:/bin" HOME="$work/tmp" TMPDIR="$work/tmp" JOBS=2 \
    ${environment[@]+"${environment[@]}"} bash -c 'cd "$1" && shift && exec "$@"' - "$work/cwd" "$@" 2>&1) || rc=$?
  if [ "$want_rc" = fails ]; then
    [ "$rc" != 0 ] || { echo "$name: it succeeded"; ok=0; }
  else
    [ "$rc" = "$want_rc" ] || { echo "$name: exit status $rc, expected $want_rc"; ok=0; }
  fi
  [ -z "$want_text" ] || grep -qF -- "$want_text" <<< "$output" ||
    { echo "$name: the output does not say \"$want_text\":"; echo "$output"; ok=0; }
  [ "$may_call" = yes ] || [ ! -s "$work/calls" ] || { echo "$name: it went on:"; cat "$work/calls"; ok=0; }
  [ "$(ls -A "$jail")" = "$baseline" ] ||
    { echo "$name: it wrote at the root: $(comm -13 <(echo "$baseline") <(ls -A "$jail") | tr '\n' ' ')"; ok=0; }
  [ -z "$(ls -A "$work/cwd")" ] || { echo "$name: it wrote beside it: $(ls -A "$work/cwd")"; ok=0; }
  local file files
  IFS=, read -ra files <<< "$kept"
  for file in ${files[@]+"${files[@]}"}; do
    [ -e "$file" ] || { echo "$name: $file was removed"; ok=0; }
  done
  # What a faulty script left at the root goes, so that the next case starts clean.
  comm -13 <(echo "$baseline") <(ls -A "$jail") | while read -r extra; do rm -rf -- "${jail:?}/$extra"; done
  if [ $ok = 1 ]; then echo "ok: $name"; else failures=$((failures + 1)); fi
}

# A folder with a file of someone else's in it, given to a script as its folder.
others() {
  rm -rf "$work/others"
  mkdir -p "$work/others/machine"
  echo keep > "$work/others/keep.txt"
  echo keep > "$work/others/machine/keep.txt"
  echo keep > "$work/others/page-9.png"
}
kept="$work/others/keep.txt,$work/others/machine/keep.txt,$work/others/page-9.png"
no_folder="cannot make a"

# The 32-bit step's probe.
for mode in "MKTEMP=fails" "MKTEMP=empty" "TMPDIR=$work/missing"; do
  check "devplug32.sh, $mode" 1 "cannot make a temporary folder for the 32-bit probe" "" no \
    -- "$mode" CC=cc -- bash "$src/scripts/devplug32.sh" "$work/build32"
done
# The timing of CI in a temporary clone.
for mode in "MKTEMP=fails" "MKTEMP=empty"; do
  check "ci-times.sh, $mode" 1 "cannot make a temporary folder for the clone" "" no \
    -- "$mode" -- bash "$src/scripts/ci-times.sh"
done
# The sample print's machine root; a print that fails leaves the output folder's other files and
# takes its machine root with it.
check "print-sample.sh, MKTEMP=fails" 2 "cannot make a machine root of its own" "" no \
  -- MKTEMP=fails -- bash "$src/scripts/print-sample.sh" "$work/build" "$work/out"
others
check "print-sample.sh, a folder with files of others" 1 "" "$kept" yes \
  -- -- bash "$src/scripts/print-sample.sh" "$work/build" "$work/others"
[ -z "$(find "$work/others" -name 'machine.*')" ] ||
  { echo "print-sample.sh: its machine root was left"; failures=$((failures + 1)); }

# The test scripts that take a folder to make their machine roots or work folders in: the command
# line of each for a folder.
command_for() {
  local folder=$2
  case $1 in
    host_autoconfig.sh)
      printf '%q ' bash "$src/tests/autoconfig/host_autoconfig.sh" "$work/bin/kwhost" "$work/bin/kwadcdevice" \
        /dev/null /dev/null none "$folder" 0 /dev/null stdout autoconfig @PRINTER@ ;;
    concurrent_test.sh) printf '%q ' bash "$src/tests/print/concurrent_test.sh" "$work/bin/kwhost" "$folder" ;;
    print_sample_test.sh)
      printf '%q ' bash "$src/tests/scripts/print_sample_test.sh" "$src/scripts/print-sample.sh" "$work/build" \
        "$folder" ;;
    printmemory.py) printf '%q ' python3 "$src/tests/print/printmemory.py" "$work/bin/kwhost" "$folder" ;;
  esac
}
for script in host_autoconfig.sh concurrent_test.sh print_sample_test.sh printmemory.py; do
  check "$script, no folder" fails "no folder given" "" no -- -- bash -c "$(command_for $script '')"
  if [ "$script" != printmemory.py ]; then
    check "$script, MKTEMP=fails" fails "$no_folder" "" no \
      -- MKTEMP=fails -- bash -c "$(command_for $script "$work/out")"
  fi
  others
  check "$script, a folder with files of others" fails "" "$kept" yes \
    -- -- bash -c "$(command_for $script "$work/others")"
done

[ $failures = 0 ] || { echo "$failures case(s) failed"; exit 1; }
