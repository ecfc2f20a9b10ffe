#!/usr/bin/env bash
# Installs the Debian packages that the project's jobs need, where they are missing, in one go,
# with any further packages named among the jobs:
#   program  build and start the window
#   package  build the Debian package
#   test     build and run every test and benchmark
#   arm64, armhf, s390x, riscv64
#            cross-build for that architecture and run the tests under QEMU (scripts/test-arch.sh)
#   package-arm64, package-armhf
#            cross-build the Debian package for that architecture (scripts/package.sh ARCH)
#   windows-package  cross-build for 64-bit Windows and make its zip and installer
#   windows  the same, and run the tests under Wine
#   web      build the browser version, and run its tests under Node and in Chromium, Firefox ESR
#            and WebKitGTK
#   debian   make a fresh Debian system of another release and run the tests there
#            (scripts/test-debian.sh)
# The packages of another architecture install beside the machine's own (dpkg's multiarch), once
# dpkg knows that architecture: scripts/install-packages.sh adds it. Debian 12 or later; run as root
# or with sudo at hand.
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
    distro-info-data                            # the number of the release that testing will be
)
package_check=(
    dpkg-dev file lintian                       # the package made and checked,
    desktop-file-utils appstream imagemagick    # its launcher, metainfo and icons,
    man-db                                      # and its manual page's NAME line as whatis reads it
)
test=(
    "${package[@]}"
    "${package_check[@]}"
    locales                                     # the sources of the test locale
    libgtest-dev libgmock-dev libbenchmark-dev  # tests and benchmarks
    nlohmann-json3-dev                          # the window's behaviour table, read by its drivers
    libmpfr-dev                                 # the tests' independent arithmetic
    xvfb xdotool imagemagick x11-utils xclip    # the window on X11: a display, keys, screenshots, clipboard
    libxcb1-dev                                 # the tests' own pings of the window on X11
    openbox                                     # the window under an X window manager
    weston sway wtype grim wl-clipboard jq      # the window on Wayland: two compositors, keys, screenshots,
                                                # clipboard, and sway's window tree read
)
windows_package=(
    cmake make g++-mingw-w64-x86-64-posix       # the cross compiler, posix threads (std::thread)
    nsis                                        # makensis, for the installer
)
windows=(
    "${windows_package[@]}"
    googletest locales                          # GoogleTest's source, built for Windows; the test locale
    nlohmann-json3-dev                          # the window's behaviour table, read by its driver
    wine wine64 fonts-wine                      # Wine, and the Tahoma the window is laid out for
    xvfb openbox x11-utils xdotool imagemagick xclip  # a display with a window manager, keys,
                                                      # screenshots, clipboard
    procps                                      # pgrep: the uninstaller's copy of itself waited for
)

web=(
    cmake make emscripten                       # the compiler for WebAssembly, and its libraries
    nodejs                                      # what runs it outside a browser
    googletest                                  # GoogleTest's source, built for WebAssembly
    fonts-wine                                  # the Tahoma the page shows, with the site
    chromium                                    # the browsers the page's tests run in: Chromium,
    firefox-esr                                 # Firefox ESR,
    webkit2gtk-driver                           # and WebKitGTK's MiniBrowser through WebKitWebDriver,
    xvfb openbox x11-utils xdotool xclip        # those two on a display of their own with a window
                                                # manager, its keyboard and its clipboard,
    locales                                     # and WebKitGTK in the tests' own locales
)

debian=(
    debootstrap                                 # a minimal Debian system from the mirror
    util-linux                                  # unshare: its mounts and processes end with it
)

# Cross builds: the cross compiler of each architecture, and the build machine's CMake and Qt tools
# (moc) beside the architecture's own libraries.
cross_compiler() {
    case $1 in
    arm64) echo g++-aarch64-linux-gnu ;;
    armhf) echo g++-arm-linux-gnueabihf ;;
    s390x) echo g++-s390x-linux-gnu ;;
    riscv64) echo g++-riscv64-linux-gnu ;;
    esac
}
cross_window=(cmake make qt6-base-dev qt6-base-dev-tools)
cross_test=(cmake make locales qemu-user) # with the test locales' sources, and QEMU to run the tests

wanted=()
architectures=() # to add to dpkg for packages that are only downloaded
for job in "$@"; do
    case $job in
    program) wanted+=("${program[@]}") ;;
    package) wanted+=("${package[@]}") ;;
    test) wanted+=("${test[@]}") ;;
    windows-package) wanted+=("${windows_package[@]}") ;;
    windows) wanted+=("${windows[@]}") ;;
    debian) wanted+=("${debian[@]}") ;;
    web)
        wanted+=("${web[@]}")
        # npm installs the browser tests' packages; a Node.js from elsewhere than Debian brings
        # its own, which Debian's npm package would conflict with.
        command -v npm >/dev/null || wanted+=(npm)
        ;;
    package-arm64 | package-armhf)
        arch=${job#package-}
        wanted+=("${cross_window[@]}" dpkg-dev file "$(cross_compiler "$arch")" "qt6-base-dev:$arch" "libgl-dev:$arch")
        ;;
    arm64 | armhf) # the whole program, its tests and its package's check
        wanted+=("${cross_test[@]}" "${cross_window[@]}" "${package_check[@]}" "$(cross_compiler "$job")" nlohmann-json3-dev
            "qt6-base-dev:$job" "libgl-dev:$job" "libgtest-dev:$job" "libgmock-dev:$job" "libmpfr-dev:$job")
        ;;
    s390x) # its GoogleTest and MPFR, which scripts/test-arch.sh downloads and unpacks beside the build
        wanted+=("${cross_test[@]}" "$(cross_compiler "$job")")
        architectures+=(--architecture s390x)
        ;;
    riscv64) # GoogleTest's sources, which scripts/test-arch.sh builds for it
        wanted+=("${cross_test[@]}" "$(cross_compiler "$job")" googletest)
        ;;
    -* | "")
        echo "usage: $0 JOB... [PACKAGE...], each JOB one of program, package, test, arm64, armhf, s390x," \
            "riscv64, package-arm64, package-armhf, windows-package, windows, web, debian" >&2
        exit 2
        ;;
    *) wanted+=("$job") ;; # a package
    esac
done
((${#wanted[@]})) || { echo "usage: $0 JOB... [PACKAGE...]" >&2; exit 2; }

bash "$(dirname "$0")/install-packages.sh" "${architectures[@]}" $(printf '%s\n' "${wanted[@]}" | sort -u)
