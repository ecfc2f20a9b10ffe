#!/usr/bin/env bash
# Renders the site's icons from the program's scalable icon (ui/desktop): 192 and 512 pixels, and a
# maskable 512: the icon within the circle of four fifths of its width that every mask shape keeps
# (a square of 288 pixels fits in it), on the window's button face. Needs rsvg-convert
# (librsvg2-bin) and ImageMagick.
set -euo pipefail
cd "$(dirname "$0")"
svg=../../../ui/desktop/io.github.montecarlopi.MonteCarloPi.svg
rsvg-convert -w 192 -h 192 "$svg" -o icon-192.png
rsvg-convert -w 512 -h 512 "$svg" -o icon-512.png
rsvg-convert -w 288 -h 288 "$svg" -o maskable-inner.png
convert maskable-inner.png -background '#f0f0f0' -gravity center -extent 512x512 -strip icon-maskable-512.png
rm maskable-inner.png
