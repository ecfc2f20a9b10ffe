#!/usr/bin/env bash
# Makes montecarlo-pi.ico, the program's icon on Windows: the one 32 x 32 image of
# ../desktop/icons/32.png with 32 bits a pixel (8 of them alpha), uncompressed, as Windows shows a
# main icon. ImageMagick (Debian's imagemagick) writes the same bytes every time.
set -euo pipefail
cd "$(dirname "$0")"
convert ../desktop/icons/32.png -define icon:auto-resize=32 -type TrueColorAlpha montecarlo-pi.ico
