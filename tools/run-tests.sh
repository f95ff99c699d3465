#!/usr/bin/env bash
# Set-up and the whole test suite: installs what is missing, builds, runs
# every test (the desktop tests under a private Xvfb server), then runs the
# core and command-line tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, then each fuzz target for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
summary=$(mktemp)
trap 'rm -f "$summary"' EXIT

# ctest with its output kept, so that the totals can be added up at the end.
run_ctest() { ctest "$@" 2>&1 | tee -a "$summary"; }

bash tools/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_BUILD_GUI=ON -DCORVANE_BUILD_TESTS=ON -DCORVANE_BUILD_BENCH=ON >/dev/null
cmake --build build -j"$jobs"
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build --output-on-failure -j"$jobs" 2>&1 | tee -a "$summary"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORVANE_SANITIZE=ON \
  -DCORVANE_BUILD_GUI=OFF -DCORVANE_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_ctest --test-dir build-asan --output-on-failure -j"$jobs"

# The core and command-line tests once more with the whole triangulation
# checked after every insertion and removal. Each check costs time linear in
# the size, so the placements of thousands of streamlines or of vertices (the
# hostile fields, the smallest distance, the examples at distance 6 and below
# in either mode, the even mode's lines at steps of 0.1 and 0.25 and its
# densely sampled cellular flow) are left to the runs above; the examples at
# the default distance and every smaller test stay.
cmake -S . -B build-checks -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_EXPENSIVE_CHECKS=ON \
  -DCORVANE_BUILD_GUI=OFF -DCORVANE_BUILD_BENCH=OFF >/dev/null
cmake --build build-checks -j"$jobs"
run_ctest --test-dir build-checks --output-on-failure -j"$jobs" \
  -E 'HostileField|SmallestDistance|SampleMagnitude[.]Placement|ExamplePlacement[.].*_d6_|EvenModeExample[.].* d [36] |EvenModeStep[.].*/h[01] |EvenMode[.]StubsAmongDenselySampledOrbits'

if [[ -f tests/fuzz/CMakeLists.txt ]]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_FUZZ=ON \
    -DCORVANE_BUILD_GUI=OFF -DCORVANE_BUILD_BENCH=OFF -DCORVANE_BUILD_TESTS=ON >/dev/null
  cmake --build build-fuzz -j"$jobs" --target corvane_fuzz_targets
  bash tests/fuzz/run.sh build-fuzz "${CORVANE_FUZZ_SECONDS:-60}"
fi

# Every ctest run above passed (a failure stops the script), so the count of
# tests run is the count passed.
total=$(grep -oE 'tests failed out of [0-9]+' "$summary" | awk '{ n += $5 } END { print n + 0 }')
echo "tests: $total passed, 0 failed"
