#!/usr/bin/env bash
# Builds the Debian package: a clean build of the program alone (no tests, no benchmarks) into
# build-package/ with Debian's compiler and linker flags, then CPack's DEB generator. Prints the
# path of the .deb as its last line.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/packages.sh package

# Debian's hardening: fortified functions, stack protector, read-only relocations, and bind now,
# which dpkg-buildflags leaves out unless asked for all of it.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CXXFLAGS LDFLAGS

rm -rf build-package
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=/usr
cmake --build build-package --parallel "$(nproc)"
(cd build-package && cpack -G DEB)
ls -1 "$PWD"/build-package/montecarlo-pi_*.deb
