#!/bin/sh
# How the modules' speed holds as the work grows: times each Octave module against the
# Octave expression a user would write in its place (and, for the gathers and broadplus,
# the NumPy one), cold, over a range of sizes, prints each point and draws the curves with
# gnuplot. The sweeps with large results (broadplus, the filters' image side) run a second
# time in an Octave started with GLIBC_TUNABLES=glibc.malloc.hugetlb=1, which backs the C
# library's large blocks with transparent huge pages; each point records the page faults of
# a module call.
#   scaling.sh [--quick] [<module folder>, default dist/octave] [<picture>, default bench/scaling.png]
# --quick takes three sizes per curve and fewer calls (a few minutes instead of about 20).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
quick=false
if [ "${1:-}" = --quick ]; then quick=true; shift; fi
moddir=$(cd "${1:-$here/../dist/octave}" && pwd)
picture=${2:-$here/scaling.png}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT INT TERM
export OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1
date -u
octave-cli --norc --no-history --no-window-system \
  --eval "addpath('$here'); scaling_octave('$moddir', '$dir', $quick)"
mkdir "$dir/hugetlb"
echo "with GLIBC_TUNABLES=glibc.malloc.hugetlb=1:"
GLIBC_TUNABLES=glibc.malloc.hugetlb=1 octave-cli --norc --no-history --no-window-system \
  --eval "addpath('$here'); scaling_octave('$moddir', '$dir/hugetlb', $quick, true)"
/usr/bin/python3 "$here/scaling.py" "$dir" "$([ $quick = true ] && echo 1 || echo 0)"
gnuplot -e "dir='$dir'; picture='$picture'; stamp='$(date -u '+%Y-%m-%d %H:%M UTC'), $(git -C "$here" rev-parse --short HEAD 2>/dev/null || echo unknown)'" "$here/scaling.gp"
echo "scaling: drew $picture"
