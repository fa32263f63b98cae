#!/bin/bash
# A fuzz run that ends without running its exit functions (killed here; a crash or libFuzzer's
# -timeout end it the same way, with _Exit) leaves no machine root in its temporary folder.
#   killedrun.sh <target> <corpus folder> <temporary folder: made here, removed at the end>
set -eu
target=$1
corpus=$2
temp=$3
case "$temp" in
    /?*/?*) ;;
    *) echo "killedrun.sh: $temp is no folder of its own" >&2; exit 2 ;;
esac
rm -rf -- "$temp"
mkdir -p -- "$temp/tmp" "$temp/new"
# New inputs go to a folder of its own (the first one named), never into the seed corpus.
TMPDIR="$temp/tmp" "$target" -max_total_time=120 -seed=1 -artifact_prefix="$temp/" "$temp/new" "$corpus" \
    >"$temp/log" 2>&1 &
pid=$!
# Once libFuzzer has read the corpus, the target's machine root is long made.
for _ in $(seq 600); do
    grep -q INITED "$temp/log" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if ! grep -q INITED "$temp/log"; then
    kill -KILL "$pid" 2>/dev/null || true
    cat "$temp/log" >&2
    echo "killedrun.sh: the run never started" >&2
    exit 1
fi
made=$(ls -A "$temp/tmp")
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
for _ in $(seq 100); do
    [ -z "$(ls -A "$temp/tmp")" ] && break
    sleep 0.1
done
left=$(ls -A "$temp/tmp")
rm -rf -- "$temp"
if [ -z "$made" ]; then
    echo "killedrun.sh: the run made no machine root to look for" >&2
    exit 1
fi
if [ -n "$left" ]; then
    echo "killedrun.sh: the killed run left $left" >&2
    exit 1
fi
echo "the killed run's machine root ($made) is gone"
