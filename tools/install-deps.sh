#!/usr/bin/env bash
# Installs the Debian packages corvane needs to build, test and run, skipping
# apt entirely when everything is already there.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libqt6opengl6-dev
  libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri
  libx11-dev xvfb xauth xclip
  clang libclang-rt-14-dev
  shared-mime-info desktop-file-utils librsvg2-bin
  pybind11-dev python3-pybind11 python3-dev python3-numpy python3-matplotlib python3-pytest python3-hypothesis python3-distributed python3-setuptools python3-pip python3-venv  # the Python package, its tests and its Dask example
  zlib1g-dev python3-numpy  # data formats: zlib for .npz members; NumPy writes the fixtures and benchmark fields
  libpugixml-dev libnetcdf-dev netcdf-bin python3-vtk9 python3-netcdf4  # VTK and NetCDF readers, their fixtures; the desktop's Save as vtk test
  python3-xarray python3-cartopy  # xarray inputs with their coordinates, and drawing on cartopy maps, in the Python tests
  libcairo2-dev libpng-dev libdeflate-dev poppler-utils libxml2-utils ghostscript fonts-dejavu-core  # figures: PNG/PDF/EPS through cairo and libpng, the PDF's own streams through libdeflate; tests read them back
  ffmpeg  # the movies of a series, and their tests
  clang-format  # the layout in .clang-format
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "installing: ${missing[*]}"
if [[ $(id -u) -eq 0 ]]; then sudo=(); else sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
