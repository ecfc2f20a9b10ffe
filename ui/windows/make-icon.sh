#!/usr/bin/env bash
# Makes montecarlo-pi.ico, the program's icon on Windows, with every size Windows asks for at the
# screen densities it offers, so that it never scales one, which blurs: the small icon of the title
# bar and the task bar is 16 pixels at 100 %, 20 at 125 % and 24 at 150 %, the big one 32, 40 and
# 48; Explorer shows 64 and 256. 16 to 48 pixels are the drawings for their own pixel grids
# (../desktop/icons/N.png, made by render.sh there), 64 and 256 the scalable icon. Each is 32 bits
# a pixel (8 of them alpha), uncompressed, as Windows shows a main icon, but for 256, which is
# PNG-compressed as Windows takes it from Vista on: ImageMagick's icon writer cannot store one that
# way, icotool (Debian's icoutils) can, and writes the same bytes every time.
set -euo pipefail
cd "$(dirname "$0")"
bash ../../scripts/install-packages.sh icoutils

icons=../desktop/icons
icotool --create --bit-depth=32 --output=montecarlo-pi.ico "$icons"/{16,20,24,32,40,48,64}.png --raw="$icons/256.png"
