#!/usr/bin/env bash
# A printer's stored default private part of a size the host cannot use as it stands, as another
# tool may have left it (kwstoredefault):
# - one too long for any DEVMODE to carry behind the core's own part is not taken: the printer's
#   DEVMODE is still made, with a part built from the description;
# - a short one takes the document's settings that need a file, but the DEVMODE has no room for
#   the file's name: set -o says so.
#   stored_default_sizes.sh KWHOST KWSTOREDEFAULT ROOT
set -u
kwhost=$1 store=$2 root=$3
case "$root" in */roots/*) ;; *) echo "refusing to work outside a roots folder: $root"; exit 1 ;; esac
rm -rf "$root" && mkdir -p "$root" || exit 1
host() { "$kwhost" --machine-root "$root/machine" "$@"; }
host printers > /dev/null || { echo "kwhost printers failed"; exit 1; }
failures=0
# The longest part each core's DEVMODE could not carry.
for case in "KW-MF4500 PS:64512" "KW-MF4500 PCL:65280" "KW-MF4500 PS:65536"; do
  printer=${case%%:*} size=${case##*:}
  "$store" "$root/machine" "$printer" "$size" || exit 1
  if ! err=$(host devmode "$printer" -f Duplex 2>&1 > /dev/null) || [ -n "$err" ]; then
    echo "devmode $printer with a stored default of $size bytes: $err"; failures=$((failures + 1))
  fi
done
"$store" "$root/machine" "KW-MF4500 PS" 64 || exit 1
err=$(host set "KW-MF4500 PS" -o "$root/document.dm" Duplex=None 2>&1 > /dev/null)
want="kwhost: the settings cannot be stored: the DEVMODE's private part (64 bytes) has no room for the name of a document-properties file"
if [ "$err" != "$want" ]; then
  echo "set -o with a stored default of 64 bytes:"; echo "  got:  $err"; echo "  want: $want"; failures=$((failures + 1))
fi
[ $failures = 0 ]
