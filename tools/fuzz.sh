#!/bin/sh
# Runs every fuzz target for a while on its module's corpus: fuzz.sh <fuzz tree> [seconds each]
# Each module has a target per size type (fuzz_<module>, fuzz_<module>_compat).
# New inputs land in a scratch corpus under the tree; merge them into tests/fuzz/corpus
# with: <target> -merge=1 tests/fuzz/corpus/<module> <tree>/corpus/<module>
set -eu
tree=$1; seconds=${2:-180}
root=$(cd "$(dirname "$0")/.." && pwd)
status=0
# The two size types of a module run side by side, growing the same scratch corpus.
run() {
  if "$tree/bin/$1" -max_total_time="$seconds" -print_final_stats=1 \
       "$tree/corpus/$2" "$root/tests/fuzz/corpus/$2" >"$tree/$1.log" 2>&1; then
    echo "$1: $(grep -o 'number_of_executed_units: [0-9]*' "$tree/$1.log" | cut -d' ' -f2) executions, no finding"
  else
    echo "$1: FINDING, see $tree/$1.log"; return 1
  fi
}
for module in tallmix widemix cscslice broadplus latfilt latfiltS dilfilt; do
  mkdir -p "$tree/corpus/$module"
  run "fuzz_$module" "$module" & plain=$!
  run "fuzz_${module}_compat" "$module" & compat=$!
  wait $plain || status=1
  wait $compat || status=1
done
exit $status
