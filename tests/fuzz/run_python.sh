#!/usr/bin/env bash
# Fuzzes the Python package's argument checking for SECONDS (default 60):
# the property tests of python/tests/test_hostile.py, again and again, with
# CORVANE_HYPOTHESIS_SCALE times their examples drawn at random, on the
# module built in BUILD_DIR/python.
#
#   bash tests/fuzz/run_python.sh BUILD_DIR [SECONDS]
#
# A module built with CORVANE_SANITIZE=ON runs under AddressSanitizer and
# UndefinedBehaviorSanitizer (their runtimes preloaded into the interpreter).
# CORVANE_FUZZ_JOBS runs that many rounds side by side (default 1). Prints
# the examples run; a failing round's log is kept under
# BUILD_DIR/fuzz-artifacts/python/ and the script exits non-zero.
set -uo pipefail

if [[ $# -lt 1 || $# -gt 2 ]]; then
  echo "usage: $0 BUILD_DIR [SECONDS]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
seconds=${2:-60}
root=$(cd "$(dirname "$0")/../.." && pwd)
jobs=${CORVANE_FUZZ_JOBS:-1}
scale=${CORVANE_HYPOTHESIS_SCALE:-20}
module=$(ls "$build"/python/corvane/_corvane*.so 2>/dev/null | head -1)
if [[ -z "$module" ]]; then
  echo "run_python.sh: no module in $build/python/corvane (build the target _corvane first)" >&2
  exit 2
fi

preload=()
if readelf -d "$module" | grep -q 'libasan'; then
  preload=(env "LD_PRELOAD=$(gcc -print-file-name=libasan.so):$(gcc -print-file-name=libubsan.so)"
           ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1)
fi

artifacts="$build/fuzz-artifacts/python"
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
start=$(date +%s)
end=$(( start + seconds ))

# One side's rounds until the time is up; a failing round ends them.
rounds() {
  local side=$1 round=0
  while (( $(date +%s) < end )); do
    round=$(( round + 1 ))
    local log="$logs/$side-$round.log"
    if ! (cd "$root/python/tests" && "${preload[@]}" env PYTHONPATH="$build/python" \
          CORVANE_HYPOTHESIS_SCALE="$scale" /usr/bin/python3 -m pytest -q -p no:cacheprovider \
          --hypothesis-show-statistics test_hostile.py) >"$log" 2>&1; then
      mkdir -p "$artifacts"
      cp "$log" "$artifacts/"
      echo "run_python.sh: a round failed; its log is $artifacts/$(basename "$log")" >&2
      return 1
    fi
  done
}

pids=()
for (( side = 1; side <= jobs; side++ )); do
  rounds "$side" &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done

examples=$(cat "$logs"/*.log 2>/dev/null | grep -oE '[0-9]+ passing examples' | awk '{ n += $1 } END { print n + 0 }')
round_count=$(ls "$logs" | wc -l)
echo "python argument checking: $examples examples in $round_count rounds, $(( $(date +%s) - start )) s"
exit "$status"
