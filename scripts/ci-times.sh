#!/usr/bin/env bash
# Times CI as it runs: the test command in a fresh clone of the current commit, with JOBS parallel
# jobs (default 2, the smallest machine CI may get), then the time of each phase.
#   scripts/ci-times.sh [clone folder]     (default: a new temporary folder, removed afterwards)
set -euo pipefail
cd "$(dirname "$0")/.."
export JOBS=${JOBS:-2}
clone=${1:-}
if [ -z "$clone" ]; then
  clone=$(mktemp -d) || clone=""
  [ -n "$clone" ] && [ -d "$clone" ] || { echo "cannot make a temporary folder for the clone" >&2; exit 1; }
  trap 'rm -rf -- "$clone"' EXIT
fi
git clone -q . "$clone/kwpf"
( cd "$clone/kwpf" && bash scripts/test-all.sh > "$clone/test-all.log" 2>&1 ) ||
  { tail -n 40 "$clone/test-all.log"; echo "the test command failed (log: $clone/test-all.log)" >&2; exit 1; }
cat "$clone/kwpf/build-asan/ci-times.txt"
