#!/usr/bin/env bash
# Draws one field placed in both modes side by side, each under its name, as
# the documentation's picture (docs/even-mode.png):
#
#   tools/mode-picture.sh BUILD_DIR FIELD.vec OUTPUT.png [DISTANCE]
#
# Each half is corvane-place's own SVG at the mode's default ratio; the two
# are put together in one SVG and rasterised with rsvg-convert.
set -euo pipefail
build=${1:?usage: mode-picture.sh BUILD_DIR FIELD.vec OUTPUT.png [DISTANCE]}
field=${2:?usage: mode-picture.sh BUILD_DIR FIELD.vec OUTPUT.png [DISTANCE]}
output=${3:?usage: mode-picture.sh BUILD_DIR FIELD.vec OUTPUT.png [DISTANCE]}
distance=${4:-12}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

panel() {  # MODE X: the mode's SVG as a 480-wide panel at X, its XML header dropped
  "$build/cli/corvane-place" "$field" --mode "$1" --separating-distance "$distance" --quiet --svg "$work/$1.svg"
  sed -e '/^<?xml/d' -e "s|^<svg [^>]*viewBox=\"\([^\"]*\)\">|<svg x=\"$2\" y=\"40\" width=\"480\" height=\"480\" viewBox=\"\1\">|" \
    "$work/$1.svg"
}

{
  echo '<svg xmlns="http://www.w3.org/2000/svg" width="1000" height="530">'
  echo '<rect width="1000" height="530" fill="white"/>'
  echo '<g font-family="sans-serif" font-size="16" text-anchor="middle">'
  echo '<text x="250" y="25">classic (ratio 1.6)</text><text x="750" y="25">even (ratio 1)</text></g>'
  panel classic 10
  panel even 510
  echo '</svg>'
} >"$work/both.svg"
rsvg-convert "$work/both.svg" -o "$output"
