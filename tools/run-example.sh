#!/usr/bin/env bash
# Set-up and main job: installs what is missing, builds corvane, and places
# streamlines over a bundled example, written as EPS and SVG into out/.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_BUILD_GUI=ON -DCORVANE_BUILD_TESTS=ON \
  -DCORVANE_BUILD_BENCH=ON -DCORVANE_BUILD_PYTHON=ON >/dev/null  # the Python module too (build/python)
cmake --build build -j"$(nproc)"

mkdir -p out
./build/cli/corvane-place examples/turbulence.vec \
  --eps out/turbulence.eps --eps-tapered out/turbulence_tapered.eps \
  --svg out/turbulence.svg --svg-tapered out/turbulence_tapered.svg --stl out/turbulence.stl
echo "wrote out/turbulence.eps, out/turbulence_tapered.eps, out/turbulence.svg, out/turbulence_tapered.svg and out/turbulence.stl"
