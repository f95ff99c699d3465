#!/usr/bin/env bash
# Set-up and main job: installs what is missing, builds corvane, and places
# streamlines over a bundled example, written as EPS and SVG into out/.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)"

mkdir -p out
./build/cli/corvane-place examples/double_gyre.vec \
  --eps out/double_gyre.eps --eps-tapered out/double_gyre_tapered.eps \
  --svg out/double_gyre.svg --stl out/double_gyre.stl
echo "wrote out/double_gyre.eps, out/double_gyre_tapered.eps, out/double_gyre.svg and out/double_gyre.stl"
