#!/usr/bin/env bash
# Renders vorlix.svg to the PNG sizes of the hicolor icon theme, in hicolor/NxN/vorlix.png.
# Run it after changing the SVG and commit the PNGs: the build uses them as they are, for the
# installed icons and the window icon. Needs rsvg-convert (librsvg2-bin).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
for size in 16 22 24 32 48 64 128 256 512; do
  mkdir -p "$here/hicolor/${size}x${size}"
  rsvg-convert --width "$size" --height "$size" "$here/vorlix.svg" -o "$here/hicolor/${size}x${size}/vorlix.png"
done
