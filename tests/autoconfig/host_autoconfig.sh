#!/usr/bin/env bash
# kwhost autoconfig (or ddm --address) against the simulated network device on a fresh machine
# root, compared with a reviewed listing.
#   host_autoconfig.sh KWHOST DEVICE LIBRARY PROFILE FAULT FOLDER EXPECTED_RC EXPECTED_FILE STREAM COMMAND...
# STREAM is stdout or stderr (which output the expected file holds); COMMAND is the kwhost
# command line after the machine root, with @PRINTER@ for the sample PostScript printer. FAULT is
# the simulated device's fault, from its first request, or KIND@N: after N requests answered. A run
# that fails stores nothing: the printer's settings are as they were before it.
# The machine root is a new folder of the run's own inside FOLDER; it is removed when the run
# passes and kept (its path printed) when it fails. Nothing else in FOLDER is touched.
set -u
kwhost=$1 device=$2 library=$3 profile=$4 fault=$5 folder=$6 expected_rc=$7 expected=$8 stream=$9
shift 9
[ -n "$folder" ] || { echo "no folder given for the machine root"; exit 1; }
root=""
mkdir -p -- "$folder" && root=$(mktemp -d "$folder/root.XXXXXX") || root=""
[ -n "$root" ] && [ -d "$root" ] || { echo "cannot make a machine root of its own in $folder"; exit 1; }
passed=0 device_pid=""
finish() {
  if [ -n "$device_pid" ]; then kill "$device_pid" 2>/dev/null; wait "$device_pid" 2>/dev/null; fi
  if [ "$passed" = 1 ]; then rm -rf -- "$root"; else echo "the machine root is kept: $root"; fi
}
trap finish EXIT
"$kwhost" --machine-root "$root" printers >/dev/null || { echo "kwhost printers failed"; exit 1; }
description=$(find "$root" -name kwmf4500.dxd | head -n 1)
[ -n "$description" ] || { echo "kwhost printers installed no sample driver under $root"; exit 1; }
cp "$library" "$(dirname "$description")/kwzadc64.dll" || exit 1

after=0
if [[ "$fault" == *@* ]]; then
  after=${fault#*@}
  fault=${fault%@*}
fi
settings() { "$kwhost" --machine-root "$root" devmode "KW-MF4500 PS"; }
before=$(settings)

"$device" --profile "$profile" --fault "$fault" --fault-after "$after" --lifetime 30 >"$root/device.port" &
device_pid=$!
for _ in $(seq 50); do
  grep -q '^PORT ' "$root/device.port" 2>/dev/null && break
  sleep 0.1
done
port=$(sed -n 's/^PORT //p' "$root/device.port")
[ -n "$port" ] || { echo "the simulated device did not start"; exit 1; }

args=()
for a in "$@"; do args+=("${a//@PRINTER@/KW-MF4500 PS}"); done
# Half a second for a device that is meant to stay silent; otherwise time enough for a loaded
# machine, where a sanitized host and the device answer slowly.
timeout_ms=5000
[ "$fault" = silent ] && timeout_ms=500
start=$(date +%s)
KWADC_DEVICE_PORT=$port KWADC_TIMEOUT_MS=$timeout_ms "$kwhost" --machine-root "$root" "${args[@]}" \
  >"$root/out.txt" 2>"$root/err.txt"
rc=$?
elapsed=$(( $(date +%s) - start ))
if [ "$rc" != "$expected_rc" ]; then
  echo "kwhost exited with $rc, not $expected_rc"; cat "$root/out.txt" "$root/err.txt"; exit 1
fi
if [ "$elapsed" -gt 45 ]; then echo "kwhost took $elapsed s"; exit 1; fi
# A device that stops answering on the way costs one timeout, not one for every question left.
if [ "$after" -gt 0 ] && [ "$elapsed" -gt 10 ]; then echo "kwhost took $elapsed s"; exit 1; fi
if [ "$rc" != 0 ] && [ "$(settings)" != "$before" ]; then
  echo "a failed run changed the printer's settings:"; diff <(echo "$before") <(settings); exit 1
fi
actual="$root/out.txt"
[ "$stream" = stderr ] && actual="$root/err.txt"
if [ -n "${KWHOST_UPDATE_EXPECTED:-}" ] && ! cmp -s "$expected" "$actual"; then
  cp "$actual" "$expected"; echo "rewrote $expected"
fi
diff -u "$expected" "$actual" || exit 1
# The community name is never printed.
! grep -q "office" "$root/out.txt" "$root/err.txt" || { echo "the community name was printed"; exit 1; }
passed=1
