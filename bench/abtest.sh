#!/bin/bash
# Times two or more builds of kernels_bench against each other, point by point:
#   abtest.sh [-r rounds] <benchmark filter> <kernels_bench> <kernels_bench> ...
# Each benchmark that the first build lists under the filter is run by every build in
# turn, `rounds` times (default 5), the order of the builds reversed every other round,
# so that a slow minute of this machine falls on each build alike. Prints, for each point
# and build, the median and the least of its times (ms, the manual time).
set -eu
rounds=5
if [ "${1:-}" = "-r" ]; then
    rounds=$2
    shift 2
fi
if [ $# -lt 3 ]; then
    echo "usage: $0 [-r rounds] <benchmark filter> <kernels_bench> <kernels_bench> ..." >&2
    exit 2
fi
filter=$1
shift
builds=("$@")
times=$(mktemp)
trap 'rm -f "$times"' EXIT INT TERM
for point in $("$1" --benchmark_list_tests --benchmark_filter="$filter"); do
    round=1
    while [ "$round" -le "$rounds" ]; do
        if [ $((round % 2)) = 1 ]; then order=$(seq 1 $#); else order=$(seq $# -1 1); fi
        for b in $order; do
            "${builds[b - 1]}" --benchmark_filter="^$point\$" --benchmark_format=csv 2>/dev/null |
                awk -F, -v b="$b" '/^"BM/ { gsub(/"/, "", $1); print b, $1, $3 }' >> "$times"
        done
        round=$((round + 1))
    done
done
/usr/bin/python3 - "$times" "$@" <<'EOF'
import collections, statistics, sys
times = collections.defaultdict(list)
for line in open(sys.argv[1]):
    build, point, ms = line.split()
    times[point, int(build)].append(float(ms))
builds = sys.argv[2:]
for b, path in enumerate(builds, 1):
    print('build %d: %s' % (b, path))
for point in dict.fromkeys(p for p, _ in times):
    cells = ['%d: %.3f (%.3f)' % (b, statistics.median(times[point, b]), min(times[point, b]))
             for b in range(1, len(builds) + 1) if (point, b) in times]
    print(point.replace('/manual_time', ''), ' | '.join(cells))
EOF
