#!/usr/bin/env bash
# An outside program's read (kwhost ddm without --set) on the PCL and ZRN printers leaves every
# file of the machine root as it was, the hives included (a key written again with the same
# values still changes its last-write time).
#   ddm_reads_write_nothing.sh KWHOST ROOT
set -u
kwhost=$1 root=$2
case "$root" in */roots/*) ;; *) echo "refusing to work outside a roots folder: $root"; exit 1 ;; esac
rm -rf "$root" && mkdir -p "$root" || exit 1
"$kwhost" --machine-root "$root/machine" printers > /dev/null || { echo "kwhost printers failed"; exit 1; }
files() { (cd "$root/machine" && find . -type f -print0 | sort -z | xargs -0 sha256sum); }
failures=0
for printer in "KW-MF4500 PCL" "KW-MF4500 ZRN"; do
  # The first read may set the printer up (its description cache); the second must write nothing.
  "$kwhost" --machine-root "$root/machine" ddm "$printer" > /dev/null || { echo "ddm $printer failed"; exit 1; }
  before=$(files)
  "$kwhost" --machine-root "$root/machine" ddm "$printer" > /dev/null || { echo "ddm $printer failed"; exit 1; }
  if [ "$before" != "$(files)" ]; then
    echo "ddm $printer wrote:"; diff <(echo "$before") <(files); failures=$((failures + 1))
  fi
done
[ $failures = 0 ]
