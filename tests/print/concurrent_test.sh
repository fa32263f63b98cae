#!/usr/bin/env bash
# Driver hosts at once on one machine root, as on a busy print server:
#  - 8 setting changes of different settings (several in one store) all keep their change;
#  - a print through the rendering plug-in leaves the user's stores as they were, byte for byte
#    (a set community name and an installed hard disk among them);
#  - 8 prints all succeed, each job with an id and a spool file of its own;
#  - 4 prints on the PCL printer (drawn through GDI) each get a job id of their own too.
# Usage: concurrent_test.sh <kwhost> <folder>
# The machine root is a new folder of the run's own inside <folder>, removed when the run passes
# and kept (its path printed) when it fails; nothing else there is touched.
set -u
kwhost=$1
folder=$2
printer="KW-MF4500 PS"
[ -n "$folder" ] || { echo "FAIL: no folder given for the machine root" >&2; exit 1; }
root=""
mkdir -p -- "$folder" && root=$(mktemp -d "$folder/root.XXXXXX") || root=""
[ -n "$root" ] && [ -d "$root" ] || { echo "FAIL: cannot make a machine root of its own in $folder" >&2; exit 1; }

fail() {
    echo "FAIL: $*" >&2
    echo "the machine root is kept: $root" >&2
    exit 1
}
# Leaks are checked by the tests of each command alone; with many hosts at once the leak checker's
# own tracer sometimes fails ("LeakSanitizer has encountered a fatal error"), which says nothing
# of the hosts. Every other sanitizer check stays on.
if [ -n "${ASAN_OPTIONS:-}" ]; then
    export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0"
fi
run() { "$kwhost" --machine-root "$root" "$@"; }

run printers >/dev/null || fail "the sample printers cannot be installed"

# Settings the user's stores keep: three in the device-options store, two in the
# device-communication store, two of the user's information and one of the user's document
# settings.
changes=(HardDisk=True TrayComposition=4TrayHC PaperSize_Tray3=Letter CommunityName=public2
         NetworkAddress=10.0.0.9 MailNotify=On EMailAddress=kw@example.com HeaderText=Hello)
pids=()
for i in "${!changes[@]}"; do
    run set "$printer" "${changes[$i]}" >"$root/set$i.out" 2>&1 &
    pids+=($!)
done
for i in "${!pids[@]}"; do
    wait "${pids[$i]}" || fail "set ${changes[$i]} failed: $(cat "$root/set$i.out")"
done
# Every change is still there: setting them all again changes nothing.
again=$(run set "$printer" "${changes[@]}") || fail "the settings cannot be set again: $again"
if grep -q -- ' -> ' <<<"$again"; then
    fail "a change made at the same time as others was lost:"$'\n'"$(grep -- ' -> ' <<<"$again")"
fi

# A print through the rendering plug-in writes nothing of the user's.
hive="$root/registry/HKEY_CURRENT_USER.kwreg"
cp "$hive" "$root/user-before.kwreg"
run print "$printer" -j "$root/single.ps" >"$root/single.out" 2>&1 || fail "print failed: $(cat "$root/single.out")"
cmp -s "$hive" "$root/user-before.kwreg" || fail "the print rewrote the user's stores"

# Eight prints at once.
pids=()
for i in 1 2 3 4 5 6 7 8; do
    run print "$printer" -j "$root/job$i.ps" >"$root/print$i.out" 2>&1 &
    pids+=($!)
done
for i in 1 2 3 4 5 6 7 8; do
    wait "${pids[$((i - 1))]}" || fail "print $i failed: $(cat "$root/print$i.out")"
    grep -q '%%EOF' "$root/job$i.ps" || fail "job $i is not a whole PostScript job"
done
ids=$(cat "$root"/print?.out | grep '^job=' | sort -u | wc -l)
[ "$ids" -eq 8 ] || fail "8 prints got $ids different job ids"
spooled=$(ls "$root/c/Windows/System32/spool/PRINTERS" | wc -l)
[ "$spooled" -eq 9 ] || fail "9 jobs left $spooled spool files"

# Four PCL prints at once: one job id each, and none that a PostScript job had.
pids=()
for i in 1 2 3 4; do
    run print "KW-MF4500 PCL" >"$root/pcl$i.out" 2>&1 &
    pids+=($!)
done
for i in 1 2 3 4; do
    wait "${pids[$((i - 1))]}" || fail "PCL print $i failed: $(cat "$root/pcl$i.out")"
done
ids=$(cat "$root"/print?.out "$root"/single.out "$root"/pcl?.out | grep '^job=' | sort -u | wc -l)
[ "$ids" -eq 13 ] || fail "13 prints got $ids different job ids"
rm -rf -- "$root"
echo "ok"
