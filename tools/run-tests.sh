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

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_BUILD_GUI=ON -DCORVANE_BUILD_TESTS=ON \
  -DCORVANE_BUILD_BENCH=ON -DCORVANE_BUILD_PYTHON=ON >/dev/null
cmake --build build -j"$jobs"
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build --output-on-failure -j"$jobs" 2>&1 | tee -a "$summary"

# The Python package's tests, with Debian's interpreter, on the module of
# the build BUILD_DIR: run_pytest BUILD_DIR [pytest arguments]. A failure
# stops the script; so does pytest's exit 5 (no tests collected). Their
# count joins the total in ctest's words.
run_pytest() {
  local build=$1 log
  shift
  log=$(mktemp)
  PYTHONPATH="$build/python" CORVANE_PLACE="$build/cli/corvane-place" \
    /usr/bin/python3 -m pytest -q -p no:cacheprovider python/tests "$@" 2>&1 | tee "$log"
  local passed
  passed=$(grep -oE '[0-9]+ passed' "$log" | tail -1 | awk '{ print $1 }')
  rm -f "$log"
  [[ -n "$passed" && "$passed" -gt 0 ]] || { echo "pytest: no test passed"; exit 1; }
  echo "pytest: 0 tests failed out of $passed" >> "$summary"
}
run_pytest build

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORVANE_SANITIZE=ON \
  -DCORVANE_BUILD_GUI=OFF -DCORVANE_BUILD_BENCH=OFF -DCORVANE_BUILD_PYTHON=ON >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_ctest --test-dir build-asan --output-on-failure -j"$jobs"

# The Python tests once more on the sanitized module, the sanitizers'
# runtimes preloaded into Debian's interpreter (not built with them). Python
# keeps its objects to the end, so leaks are not looked for; the install test
# builds a module of its own and is left to the run above.
LD_PRELOAD="$(gcc -print-file-name=libasan.so):$(gcc -print-file-name=libubsan.so)" \
  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  run_pytest build-asan --ignore=python/tests/test_install.py

# The core and command-line tests once more with the whole triangulation
# checked after every insertion and removal. Each check costs time linear in
# the size, so the placements of thousands of streamlines or of vertices, the
# tests labelled slow (CORVANE_SLOW_TESTS in tests/CMakeLists.txt), are left
# to the runs above; the examples at the default distance and every smaller
# test stay.
cmake -S . -B build-checks -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_EXPENSIVE_CHECKS=ON \
  -DCORVANE_BUILD_GUI=OFF -DCORVANE_BUILD_BENCH=OFF >/dev/null
cmake --build build-checks -j"$jobs"
run_ctest --test-dir build-checks --output-on-failure -j"$jobs" -LE slow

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
