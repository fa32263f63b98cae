#!/usr/bin/env bash
# Four hosts changing four different settings of one printer at the same time, each as the
# printing preferences' OK keeps the user's default DEVMODE: every change is kept, none undone by
# a host that read the DEVMODE before another kept its change.
#   set_at_once_keeps_all.sh KWHOST ROOT
set -u
kwhost=$1 root=$2
case "$root" in */roots/*) ;; *) echo "refusing to work outside a roots folder: $root"; exit 1 ;; esac
rm -rf "$root" && mkdir -p "$root" || exit 1
host() { "$kwhost" --machine-root "$root/machine" "$@"; }
printer="KW-MF4500 PS"
features=(HFUserNameToPrint HFDateToPrint HFTimeToPrint HFPageNumberToPrint)
args=()
for feature in "${features[@]}"; do args+=(-f "$feature"); done
# The first use sets the printer up, so that the four runs race only over the settings.
[ "$(host devmode "$printer" "${args[@]}" | grep -c '=Off$')" = 4 ] || { echo "the settings are not Off at first"; exit 1; }
pids=()
for feature in "${features[@]}"; do
  host set "$printer" "$feature=On" > "$root/$feature.out" 2>&1 &
  pids+=($!)
done
failures=0
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || { echo "set ${features[$i]}=On failed:"; cat "$root/${features[$i]}.out"; failures=$((failures + 1)); }
done
kept=$(host devmode "$printer" "${args[@]}")
for feature in "${features[@]}"; do
  grep -qx "$feature=On" <<< "$kept" || { echo "$feature=On was lost:"; echo "$kept"; failures=$((failures + 1)); }
done
[ $failures = 0 ]
