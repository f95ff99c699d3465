#!/usr/bin/env bash
# Set-up and main job: installs what is missing, builds corvane, installs its
# programs under ~/.local, and places streamlines over a bundled example,
# written as EPS, SVG and the ASCII polyline file into out/.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_BUILD_GUI=ON -DCORVANE_BUILD_TESTS=ON \
  -DCORVANE_BUILD_BENCH=ON -DCORVANE_BUILD_PYTHON=ON >/dev/null  # the Python module too (build/python)
cmake --build build -j"$(nproc)"

# Into the user's own prefix, so that neither root nor the system's folders
# are needed: the programs, the desktop entry, the MIME type and the icons.
prefix="$HOME/.local"
cmake --install build --prefix "$prefix" >/dev/null

mkdir -p out
"$prefix/bin/corvane-place" examples/turbulence.vec \
  --eps out/turbulence.eps --eps-tapered out/turbulence_tapered.eps \
  --svg out/turbulence.svg --svg-tapered out/turbulence_tapered.svg --stl out/turbulence.stl
echo "wrote out/turbulence.eps, out/turbulence_tapered.eps, out/turbulence.svg, out/turbulence_tapered.svg and out/turbulence.stl"
echo "installed $prefix/bin/corvane and $prefix/bin/corvane-place"
case ":$PATH:" in
*":$prefix/bin:"*) ;;
*) echo "$prefix/bin is not on PATH: add it with  export PATH=\"$prefix/bin:\$PATH\"" ;;
esac
echo "the Python module: PYTHONPATH=$PWD/build/python /usr/bin/python3 -c 'import corvane'"
