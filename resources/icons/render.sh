#!/usr/bin/env bash
# Renders the program's icon at the sizes the window asks for. Run by hand after changing the
# drawing (../veilmark.svg and veilmark.mvg hold the same shapes); the PNGs are kept in the tree so
# that a build needs no SVG renderer.
set -euo pipefail
cd "$(dirname "$0")"
convert -size 256x256 -background none MVG:veilmark.mvg PNG32:veilmark-256.png
for size in 16 32 48; do
  convert veilmark-256.png -filter Lanczos -resize "${size}x${size}" "PNG32:veilmark-${size}.png"
done
