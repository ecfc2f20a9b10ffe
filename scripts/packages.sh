#!/usr/bin/env bash
# Installs the Debian packages that one of the project's jobs needs, where they are missing, and
# any further packages named after the job:
#   program  build and start the window
#   package  build the Debian package
#   test     build and run every test and benchmark
#   aarch64  cross-build for 64-bit ARM and run the tests under QEMU (the arm64 architecture must
#            be added to dpkg first)
#   windows-package  cross-build for 64-bit Windows and make its zip and installer
#   windows  the same, and run the tests under Wine
# Debian 12; run as root or with sudo at hand.
set -euo pipefail

program=(
    cmake g++ make
    qt6-base-dev qt6-base-dev-tools libgl-dev   # Qt 6 Widgets and its build tools
    qt6-qpa-plugins qt6-wayland                 # the window on X11 and on Wayland
    qt6-translations-l10n                       # Qt's own texts (a field's menu) in the user's language
    fonts-wine fonts-dejavu-core                # Tahoma (metric-compatible) and a sans fallback
)
package=(
    "${program[@]}"
    dpkg-dev file                               # dpkg-shlibdeps, and what CPack finds binaries with
)
test=(
    "${package[@]}"
    locales                                     # the sources of the test locale
    libgtest-dev libgmock-dev libbenchmark-dev  # tests and benchmarks
    libmpfr-dev                                 # the tests' independent arithmetic
    xvfb xdotool imagemagick x11-utils xclip    # the window on X11: a display, keys, screenshots, clipboard
    openbox                                     # the window under an X window manager
    weston sway wtype grim wl-clipboard jq      # the window on Wayland: two compositors, keys, screenshots,
                                                # clipboard, and sway's window tree read
    desktop-file-utils appstream lintian        # the launcher, the metainfo and the package checked,
    man-db                                      # and the manual page's NAME line as whatis reads it
)
aarch64=(
    cmake make locales qt6-base-dev qt6-base-dev-tools  # the build machine's: CMake, Qt's tools
    g++-aarch64-linux-gnu qemu-user                     # the cross compiler, and QEMU to run the tests
    qt6-base-dev:arm64 libgl-dev:arm64                  # the arm64 libraries, beside the machine's own
    libgtest-dev:arm64 libgmock-dev:arm64 libbenchmark-dev:arm64 libmpfr-dev:arm64
)
windows_package=(
    cmake make g++-mingw-w64-x86-64-posix       # the cross compiler, posix threads (std::thread)
    nsis                                        # makensis, for the installer
)
windows=(
    "${windows_package[@]}"
    googletest locales                          # GoogleTest's source, built for Windows; the test locale
    wine wine64 fonts-wine                      # Wine, and the Tahoma the window is laid out for
    xvfb openbox x11-utils xdotool imagemagick xclip  # a display with a window manager, keys,
                                                      # screenshots, clipboard
)

case ${1:-} in
program) wanted=("${program[@]}") ;;
package) wanted=("${package[@]}") ;;
test) wanted=("${test[@]}") ;;
aarch64) wanted=("${aarch64[@]}") ;;
windows-package) wanted=("${windows_package[@]}") ;;
windows) wanted=("${windows[@]}") ;;
*)
    echo "usage: $0 program|package|test|aarch64|windows-package|windows" >&2
    exit 2
    ;;
esac

bash "$(dirname "$0")/install-packages.sh" "${wanted[@]}" "${@:2}"
