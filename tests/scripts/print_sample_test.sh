#!/usr/bin/env bash
# scripts/print-sample.sh over an existing build: the sample prints and renders to one PNG file
# a page; a change the constraint rules refuse is named with its reason, nothing is rendered and
# the exit status is 3.
#   print_sample_test.sh <print-sample.sh> <build folder> <folder>
# The run works in a new folder of its own inside <folder>, removed when it passes and kept (its
# path printed) when it fails; nothing else there is touched.
set -uo pipefail
script=$1 build=$2 folder=$3
[ -n "$folder" ] || { echo "no folder given to work in"; exit 1; }
work=""
mkdir -p -- "$folder" && work=$(mktemp -d "$folder/run.XXXXXX") || work=""
[ -n "$work" ] && [ -d "$work" ] || { echo "cannot make a folder of its own in $folder"; exit 1; }
failures=0
fail() { echo "$1"; failures=$((failures + 1)); }

rc=0
bash "$script" "$build" "$work/plain" > "$work/plain.out" 2> "$work/plain.err" || rc=$?
[ $rc = 0 ] || fail "plain print: exit status $rc: $(cat "$work/plain.err")"
[ -s "$work/plain/page-3.png" ] && [ ! -e "$work/plain/page-4.png" ] || fail "plain print: not three pages"

rc=0
bash "$script" "$build" "$work/refused" SortMode=Sort Staple=DualLeft -a cancel > "$work/refused.out" \
  2> "$work/refused.err" || rc=$?
[ $rc = 3 ] || fail "refused change: exit status $rc, expected 3"
grep -qF "the setting Staple=DualLeft was refused: because SortMode=Sort (MSG_SortedDualStaple)" \
  "$work/refused.err" || fail "refused change: no reason given: $(cat "$work/refused.err")"
grep -q "SortMode=Sort was refused" "$work/refused.err" && fail "refused change: a change not refused is named"
# The sort mode lives only while a sheet is open: the job would not have it.
grep -q "SortMode=Sort was not kept" "$work/refused.err" || fail "refused change: the change not kept is not named"
ls "$work/refused"/page-*.png > /dev/null 2>&1 && fail "refused change: pages were rendered"

[ $failures = 0 ] || { echo "the work folder is kept: $work"; exit 1; }
rm -rf -- "$work"
echo "ok: print-sample.sh"
