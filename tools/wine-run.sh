#!/bin/sh
# Runs a googletest program of the 64-bit Windows tree under wine64, for ctest:
#   wine-run.sh <wine64> <program> [argument...]
# When the wineserver goes away under a program, wine ends it with status 0 and prints
# nothing more, so a program passes only if it also printed googletest's summary of a pass.
set -u
wine64=$1; shift
out=$(mktemp) || exit 1
"$wine64" "$@" >"$out" 2>&1
rc=$?
cat "$out"
if [ "$rc" -eq 0 ] && ! grep -q '^\[  PASSED  \]' "$out"; then
  echo "wine-run: wine stopped the program before its summary"
  rc=1
fi
rm -f "$out"
exit "$rc"
