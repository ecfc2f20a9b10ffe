#!/usr/bin/env bash
# Builds the Debian package: a clean build of the program alone (no tests, no benchmarks) with
# Debian's compiler and linker flags, then CPack's DEB generator. Prints the path of the .deb as its
# last line.
#   bash scripts/package.sh          for this machine, into build-package/
#   bash scripts/package.sh arm64    cross-built for 64-bit ARM (the 64-bit Raspberry Pi OS),
#                                    into build-package-arm64/
#   bash scripts/package.sh armhf    cross-built for 32-bit ARM (the 32-bit Raspberry Pi OS on a
#                                    Raspberry Pi 2 or later; it refuses to install on an ARMv6 one),
#                                    into build-package-armhf/
# A cross build installs Debian's cross compiler and Qt for that architecture beside the machine's
# own (adding the architecture to dpkg), and takes the architecture's flags and its libraries'
# dependencies as Debian's cross builds do: dpkg-architecture sets DEB_HOST_ARCH and the like for
# dpkg-buildflags and dpkg-shlibdeps.
set -euo pipefail
cd "$(dirname "$0")/.."

arch=${1:-}
case $arch in
"")
    bash scripts/packages.sh package
    build=build-package
    cross=()
    host=()
    ;;
arm64 | armhf)
    bash scripts/packages.sh "package-$arch"
    build=build-package-$arch
    triplet=$(dpkg-architecture --host-arch "$arch" --query DEB_HOST_MULTIARCH 2>/dev/null)
    cross=(-DCMAKE_TOOLCHAIN_FILE="cmake/$triplet.cmake")
    host=(env CC="$triplet-gcc" CXX="$triplet-g++" dpkg-architecture --host-arch "$arch" --command)
    ;;
*)
    echo "usage: $0 [arm64|armhf]" >&2
    exit 2
    ;;
esac

# Debian's hardening: fortified functions, stack protector, read-only relocations, and bind now,
# which dpkg-buildflags leaves out unless asked for all of it.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$("${host[@]}" dpkg-buildflags --get CXXFLAGS) $("${host[@]}" dpkg-buildflags --get CPPFLAGS)"
LDFLAGS=$("${host[@]}" dpkg-buildflags --get LDFLAGS)
export CXXFLAGS LDFLAGS

rm -rf "$build"
"${host[@]}" cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=/usr \
    "${cross[@]}"
cmake --build "$build" --parallel "$(nproc)"
(cd "$build" && "${host[@]}" cpack -G DEB)
ls -1 "$PWD/$build"/montecarlo-pi_*.deb
