#!/usr/bin/env bash
# Runs every fuzz target built in BUILD_DIR for SECONDS each (default 60).
#
#   bash tests/fuzz/run.sh BUILD_DIR [SECONDS]
#
# Each target runs in libFuzzer's fork mode with CORVANE_FUZZ_JOBS workers
# (default: the number of cores, at most 8). CORVANE_FUZZ_FLAGS adds libFuzzer
# flags after the script's own, so they take precedence.
#
# Each target starts from a copy of its committed corpus (tests/fuzz/corpus/
# <target>), so the corpus in the repository never grows from a run. An input
# that crashes, leaks, runs out of memory or takes longer than the timeout is
# kept under BUILD_DIR/fuzz-artifacts/<target>/, and the script exits non-zero.
set -uo pipefail

if [[ $# -lt 1 || $# -gt 2 ]]; then
  echo "usage: $0 BUILD_DIR [SECONDS]" >&2
  exit 2
fi
build=$1
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)

# At the smallest separating distance one placement input can take a minute
# or two under the sanitizers (hundreds of thousands of streamlines, each
# checked); ten minutes means it is not ending. The largest input holds
# about 5 million samples, about 1.4 GB under the sanitizers.
timeout_seconds=600
# What a small machine has. libFuzzer takes it as the limit of one
# allocation too, so a reader that allocates what a header claims before
# the data are there is a finding, not a slow success.
rss_limit_mb=2048
cores=$(nproc 2>/dev/null || echo 2)
jobs=${CORVANE_FUZZ_JOBS:-$(( cores < 8 ? cores : 8 ))}
read -r -a extra_flags <<<"${CORVANE_FUZZ_FLAGS:-}"

shopt -s nullglob
binaries=("$build"/tests/fuzz/corvane_*_fuzzer)
if [[ ${#binaries[@]} -eq 0 ]]; then
  echo "run.sh: no fuzz targets in $build/tests/fuzz (build the target corvane_fuzz_targets first)" >&2
  exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=()
for binary in "${binaries[@]}"; do
  name=$(basename "$binary")
  target=${name#corvane_}
  target=${target%_fuzzer}
  corpus="$work/$target"
  artifacts="$build/fuzz-artifacts/$target/"
  mkdir -p "$corpus" "$artifacts"
  if [[ -d "$here/corpus/$target" ]]; then cp "$here/corpus/$target"/* "$corpus"/ 2>/dev/null; fi

  echo "== $target: fuzzing for $seconds s with $jobs workers from $(ls "$corpus" | wc -l) seed inputs"
  log="$work/$target.log"
  # Fork mode would otherwise go on past crashes, timeouts and memory
  # exhaustion: each of them is a failure here.
  "$binary" -fork="$jobs" -ignore_crashes=0 -ignore_timeouts=0 -ignore_ooms=0 \
    -max_total_time="$seconds" -timeout="$timeout_seconds" -rss_limit_mb="$rss_limit_mb" \
    -artifact_prefix="$artifacts" -print_final_stats=1 "${extra_flags[@]}" "$corpus" >"$log" 2>&1
  status=$?
  # The last progress line: executions so far, coverage, exec/s, failures.
  grep -E '^#[0-9]+: cov' "$log" | tail -n 1
  if [[ $status -ne 0 ]]; then
    echo "== $target: FAILED (exit status $status); the input is kept in $artifacts"
    grep -vE '^#[0-9]+:? +(NEW|REDUCE|pulse|INITED|cov)|^  NEW_FUNC' "$log" | tail -n 60
    failed+=("$target")
  else
    echo "== $target: no crash"
  fi
done

if [[ ${#failed[@]} -ne 0 ]]; then
  echo "fuzzing found failures in: ${failed[*]}"
  exit 1
fi
echo "fuzzing: ${#binaries[@]} targets ran $seconds s each without a failure"
