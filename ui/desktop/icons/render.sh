#!/usr/bin/env bash
# Makes the launcher's PNG icons with rsvg-convert (Debian's librsvg2-bin). 16 to 48 pixels come
# each from its own drawing on that size's pixel grid (N.svg here), whose lines and points fall
# on whole pixels: the scalable icon scaled down that far blurs them. 64 pixels and more are the
# scalable icon, scaled. 32.png is also the window's icon, built into the program. 20 and 40
# pixels are for Windows alone, which asks for them at 125 % (../../windows/make-icon.sh).
set -euo pipefail
cd "$(dirname "$0")"
bash ../../../scripts/install-packages.sh librsvg2-bin

for size in 16 20 22 24 32 40 48; do
    rsvg-convert "$size.svg" -o "$size.png"
done
for size in 64 128 256; do
    rsvg-convert -w "$size" -h "$size" ../io.github.montecarlopi.MonteCarloPi.svg -o "$size.png"
done
