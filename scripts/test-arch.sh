#!/usr/bin/env bash
# Cross-builds for another of Debian's architectures into build-ARCH/ and runs the tests there
# under user-mode QEMU:
#   bash scripts/test-arch.sh arm64|armhf|s390x|riscv64 [ctest arguments...]
#
# arm64 and armhf (64- and 32-bit ARM, as on a Raspberry Pi): the whole program, with Qt for that
# architecture, and every test QEMU can run, the check of the Debian package for it included. A
# cross build leaves out the tests that start processes of their own, which user-mode QEMU
# refuses (tests/qt/CMakeLists.txt): the end-to-end, start-up and desktop tests run natively only
# (scripts/test.sh).
# s390x (big-endian) and riscv64: the run and its run-time library (runtime/, simulation/) and
# their tests, without the window (MONTECARLO_WINDOW=OFF): Debian 12 has no Qt that installs
# for them here.
#
# Under emulation the random comparisons run a hundredth of their cases (MONTECARLO_RANDOM_SCALE,
# 100 unless set; the native suites run them all), and every constructed case runs in full.
#
# On Debian 12 for amd64 it installs what it needs where it is missing: the cross compiler, QEMU,
# and the architecture's packages of the libraries beside the machine's own (dpkg's multiarch; the
# architecture is added to dpkg, and nothing is removed). Two architectures cannot take that way:
#   s390x: Debian 12's security updates build no s390x, so its C library lags behind the one
#     the machine has for amd64 and the ARM architectures, and dpkg refuses libraries of one
#     version for some architectures and another for others. Its GoogleTest and MPFR are
#     downloaded and unpacked into build-s390x/root/ instead, and the tests run on the cross
#     compiler's own C library.
#   riscv64: Debian 12 does not build it. GoogleTest is built from Debian's sources with the cross
#     compiler into build-riscv64/root/, and the tests are built without MPFR: they compare with the
#     values it gave on the other machines, recorded in them.
set -euo pipefail
cd "$(dirname "$0")/.."

arch=${1:-}
case $arch in
arm64 | armhf | s390x | riscv64) shift ;;
*)
    echo "usage: $0 arm64|armhf|s390x|riscv64 [ctest arguments...]" >&2
    exit 2
    ;;
esac
bash scripts/packages.sh "$arch"

sudo=""
[[ $(id -u) -ne 0 ]] && sudo=sudo
triplet=$(dpkg-architecture --host-arch "$arch" --query DEB_HOST_MULTIARCH 2>/dev/null)
build=build-$arch
root=$PWD/$build/root
configure=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="cmake/$triplet.cmake" -DMONTECARLO_BENCHMARKS=OFF)

case $arch in
arm64 | armhf)
    # The package check packs this build's program, so it is linked as scripts/package.sh links it
    # for the architecture, with Debian's hardening; the compiler's flags stay the build type's.
    configure+=(-DCMAKE_EXE_LINKER_FLAGS="$(DEB_BUILD_MAINT_OPTIONS=hardening=+all CC="$triplet-gcc" \
        dpkg-architecture --host-arch "$arch" --command dpkg-buildflags --get LDFLAGS)")
    ;;
s390x)
    libraries=(libgtest-dev libgmock-dev libmpfr-dev libmpfr6 libgmp-dev libgmp10 libgmpxx4ldbl)
    if [[ ! -e $root/unpacked ]]; then
        rm -rf "$build/debs" "$root"
        mkdir -p "$build/debs" "$root"
        download() { (cd "$build/debs" && apt-get -o APT::Sandbox::User=root download "${libraries[@]/%/:s390x}"); }
        # Lists older than the archive may name versions that are gone: then they are fetched anew.
        download || { $sudo apt-get -o DPkg::Lock::Timeout=900 update && download; }
        for deb in "$build"/debs/*.deb; do
            dpkg-deb --extract "$deb" "$root"
        done
        touch "$root/unpacked"
    fi
    configure+=(-DMONTECARLO_WINDOW=OFF -DDEBIAN_CROSS_ROOT="$root")
    ;;
riscv64)
    if [[ ! -e $root/usr/lib/$triplet/cmake/GTest/GTestConfig.cmake ]]; then
        cmake -S /usr/src/googletest -B "$build/googletest" -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/$triplet.cmake" -DBUILD_GMOCK=OFF \
            -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_LIBDIR="lib/$triplet"
        cmake --build "$build/googletest" --parallel "$(nproc)"
        DESTDIR=$root cmake --install "$build/googletest"
    fi
    configure+=(-DMONTECARLO_WINDOW=OFF -DMONTECARLO_TEST_WITH_MPFR=OFF -DDEBIAN_CROSS_ROOT="$root")
    ;;
esac

cmake -S . -B "$build" "${configure[@]}"
cmake --build "$build" --parallel "$(nproc)"
export QT_QPA_PLATFORM=offscreen MONTECARLO_RANDOM_SCALE=${MONTECARLO_RANDOM_SCALE:-100}
ctest --test-dir "$build" --output-on-failure --timeout 600 --parallel "$(nproc)" "$@"
