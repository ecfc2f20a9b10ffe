#!/usr/bin/env bash
# The Debian package as the build makes it: exactly the files a user gets (the program, its
# launcher, metainfo and icons, Debian's documents), the dependencies it declares, a program
# without a library search path, a manual page whose NAME line whatis shows whole, a launcher
# that validates without a hint and metainfo that validates, the categories of both alike, icons
# of the size their folder says, the small ones drawn for their pixel grid, one application id
# throughout, and neither an error from lintian nor its tags of a binary that is not hardened and
# stripped as Debian's are. The package is for the architecture given (the build machine's unless
# told), and its program for that architecture's processor; where dpkg knows that architecture,
# its dependencies resolve against the architecture's archive as apt sees it here. No maintainer
# script, but for armhf the check of the processor before an install (ProcessorCheck.sh).
# Usage: PackageContents.sh path/to/build-directory [debian-architecture]
set -euo pipefail

build=$1
architecture=${2:-$(dpkg --print-architecture)}
app_id=io.github.montecarlopi.MonteCarloPi

fail() {
    echo "FAIL: $*"
    exit 1
}
for tool in cpack dpkg-deb dpkg-shlibdeps dpkg-architecture dpkg-query apt-get desktop-file-validate appstreamcli lintian identify convert readelf lexgrog; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
    fail "cpack: $(tail -n 20 "$work/cpack.log")"
deb=$(find "$work/out" -maxdepth 1 -name 'montecarlo-pi_*.deb')
[[ -n $deb ]] || fail "no .deb: $(tail -n 20 "$work/cpack.log")"
echo "package: $(basename "$deb")"

[[ $(dpkg-deb -f "$deb" Architecture) == "$architecture" ]] ||
    fail "the package is for $(dpkg-deb -f "$deb" Architecture), not $architecture"

# The version: packaging/changelog's on Debian 12, whose package is the one that ships; on another
# release, below it and naming that release (its number, or testing's codename where it has none).
source_version=$(sed -n '1s/^[^(]*(\([^)]*\)).*/\1/p' "$(dirname "$0")/../../packaging/changelog")
version=$(dpkg-deb -f "$deb" Version)
echo "version: $version"
release=$(. /etc/os-release && echo "${VERSION_ID:-}")
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
if [[ $release == 12 ]]; then
    [[ $version == "$source_version" ]] || fail "the version on Debian 12 is $version, not $source_version"
else
    dpkg --compare-versions "$version" lt "$source_version" || fail "the version $version is not below $source_version"
    if [[ -n $release ]]; then
        [[ $version == "$source_version~deb${release}u1" ]] || fail "the version $version does not name Debian $release"
    else
        [[ $version =~ ^$source_version~(deb[0-9]+u1|$codename)$ ]] || fail "the version $version does not name $codename"
    fi
fi
[[ $(basename "$deb") == "montecarlo-pi_${version#*:}_$architecture.deb" ]] || fail "the file name $(basename "$deb")"

# Every file, no more and no fewer.
expected=(
    ./usr/bin/montecarlo-pi
    ./usr/share/applications/$app_id.desktop
    ./usr/share/doc/montecarlo-pi/changelog.Debian.gz
    ./usr/share/doc/montecarlo-pi/copyright
    ./usr/share/icons/hicolor/scalable/apps/$app_id.svg
    ./usr/share/man/man1/montecarlo-pi.1.gz
    ./usr/share/metainfo/$app_id.metainfo.xml
)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("./usr/share/icons/hicolor/${size}x$size/apps/$app_id.png")
done
diff <(printf '%s\n' "${expected[@]}" | sort) <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort) ||
    fail "the package's files differ from the list above (< expected, > packaged)"
dpkg-deb -c "$deb" | awk '$1 ~ /^-/ && $2 != "root/root" { bad = 1 } END { exit bad }' ||
    fail "files not owned by root"
# The control archive: the control file and the checksums, and for armhf the check of the
# processor, which must be the source's, executable.
control_expected="./control ./md5sums"
[[ $architecture == armhf ]] && control_expected+=" ./preinst"
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -vx './' | sort | tr '\n' ' ')
[[ $control == "$control_expected " ]] || fail "the control archive holds $control, not $control_expected"
if [[ $architecture == armhf ]]; then
    dpkg-deb --control "$deb" "$work/control"
    cmp "$work/control/preinst" "$(dirname "$0")/../../packaging/armhf/preinst" ||
        fail "the packaged preinst is not packaging/armhf/preinst"
    [[ $(dpkg-deb --ctrl-tarfile "$deb" | tar -tv | awk '$6 == "./preinst" { print $1 }') == -rwxr-xr-x ]] ||
        fail "the preinst is not executable"
    processor_status=0
    bash "$(dirname "$0")/ProcessorCheck.sh" "$work/control/preinst" "$deb" >"$work/processor.log" ||
        processor_status=$?
    ((processor_status == 0 || processor_status == 77)) ||
        fail "the check of the processor: $(tail -n 5 "$work/processor.log")"
    tail -n 3 "$work/processor.log"
fi
[[ $(dpkg-deb -c "$deb" | awk '$6 == "./usr/bin/montecarlo-pi" { print $1 }') == -rwxr-xr-x ]] ||
    fail "the program is not executable by all"

# Dependencies: what dpkg-shlibdeps found, the platform plugins and the font; Wayland and Qt's
# translations recommended.
depends=$(dpkg-deb -f "$deb" Depends)
recommends=$(dpkg-deb -f "$deb" Recommends)
echo "Depends: $depends"
echo "Recommends: $recommends"
# The package names of a relationship field, without versions.
names() { tr ',' '\n' <<<"$1" | awk '{ print $1 }'; }
for package in qt6-qpa-plugins fonts-wine; do
    names "$depends" | grep -qxF "$package" || fail "Depends lacks $package"
done
for package in qt6-wayland qt6-translations-l10n; do
    names "$recommends" | grep -qxF "$package" || fail "Recommends lacks $package"
done
names "$depends" | grep -qE 'gtest|gmock|benchmark' && fail "Depends names a test library"

dpkg-deb -x "$deb" "$work/root"
share=$work/root/usr/share

zcat "$share/doc/montecarlo-pi/changelog.Debian.gz" | head -n 1 | grep -qF "montecarlo-pi ($version) " ||
    fail "the changelog's first entry is not $version: $(zcat "$share/doc/montecarlo-pi/changelog.Debian.gz" | head -n 1)"

# A program in /usr/bin finds Qt in the system's library folders, with no search path of its own.
readelf -d "$work/root/usr/bin/montecarlo-pi" >"$work/dynamic" || fail "readelf cannot read the program"
grep -q '(NEEDED)' "$work/dynamic" || fail "the program names no shared library: $(cat "$work/dynamic")"
grep -E '\((RUNPATH|RPATH)\)' "$work/dynamic" && fail "the program carries a library search path"
# Each library the program is linked with, and the package that installs it for the architecture,
# whatever the release names it (Debian 13's libqt6core6t64 is Debian 12's libqt6core6), in Depends.
multiarch=$(dpkg-architecture --host-arch "$architecture" --query DEB_HOST_MULTIARCH 2>/dev/null)
library_package() {
    local folder
    for folder in /usr/lib /lib; do
        dpkg-query -S "$folder/$multiarch/$1" 2>/dev/null | sed -n 's/^\([^:, ]*\)[:,].*/\1/p' | grep -m 1 . && return
    done
    return 1
}
library_packages=()
for library in libQt6Widgets.so.6 libQt6Gui.so.6 libQt6Core.so.6 libstdc++.so.6 libc.so.6; do
    grep -qF "Shared library: [$library]" "$work/dynamic" || fail "the program is not linked with $library"
    package=$(library_package "$library") || fail "no package installs $library for $architecture here"
    names "$depends" | grep -qxF "$package" || fail "Depends lacks $package, which installs $library"
    library_packages+=("$package")
done
echo "the libraries' packages, in Depends: ${library_packages[*]}"
# The processor the program is built for, as its ELF header names it.
case $architecture in
amd64) machine="Advanced Micro Devices X86-64" ;;
arm64) machine=AArch64 ;;
armhf) machine=ARM ;;
*) fail "no processor known here for the architecture $architecture" ;;
esac
readelf -h "$work/root/usr/bin/montecarlo-pi" | grep -qE "^ +Machine: +$machine\$" ||
    fail "the program is not for $machine: $(readelf -h "$work/root/usr/bin/montecarlo-pi" | grep Machine:)"
[[ $architecture != armhf ]] || readelf -h "$work/root/usr/bin/montecarlo-pi" | grep -q 'hard-float ABI' ||
    fail "the program does not use armhf's hard-float calling convention"

# whatis and apropos show the NAME line as lexgrog reads it, in the user's (UTF-8) locale.
whatis_line=$(LC_ALL=C.UTF-8 lexgrog "$share/man/man1/montecarlo-pi.1.gz") || fail "lexgrog finds no NAME line"
echo "whatis: $whatis_line"
[[ $whatis_line == *': "montecarlo-pi - estimate π by the Monte Carlo method'* ]] ||
    fail "the manual page's NAME line as whatis shows it"

hints=$(desktop-file-validate "$share/applications/$app_id.desktop" 2>&1) ||
    fail "the launcher does not validate: $hints"
[[ -z $hints ]] || fail "desktop-file-validate: $hints"
appstreamcli validate --no-net "$share/metainfo/$app_id.metainfo.xml" || fail "the metainfo does not validate"
grep -qx "Exec=montecarlo-pi" "$share/applications/$app_id.desktop" || fail "the launcher does not start montecarlo-pi"
grep -qx "Icon=$app_id" "$share/applications/$app_id.desktop" || fail "the launcher's icon is not $app_id"
grep -qx "Name=Монте-Карло" "$share/applications/$app_id.desktop" || fail "the launcher's name"
# One main category, so that menus show the program once, and mathematics under it.
grep -qx "Categories=Education;Math;" "$share/applications/$app_id.desktop" || fail "the launcher's categories"
launcher_categories=$(sed -n 's/^Categories=//p' "$share/applications/$app_id.desktop" | tr ';' '\n' | sed '/^$/d')
metainfo_categories=$(sed -n 's:^ *<category>\(.*\)</category>$:\1:p' "$share/metainfo/$app_id.metainfo.xml")
[[ $metainfo_categories == "$launcher_categories" ]] ||
    fail "the metainfo's categories ($(echo $metainfo_categories)) are not the launcher's ($(echo $launcher_categories))"
grep -q "<id>$app_id</id>" "$share/metainfo/$app_id.metainfo.xml" || fail "the metainfo's id is not $app_id"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$share/metainfo/$app_id.metainfo.xml" ||
    fail "the metainfo does not launch $app_id.desktop"

for icon in "$share"/icons/hicolor/*x*/apps/$app_id.png; do
    folder=$(basename "$(dirname "$(dirname "$icon")")")
    [[ $(identify -format '%wx%h' "$icon") == "$folder" ]] ||
        fail "icon in $folder is $(identify -format '%wx%h' "$icon")"
done
# The small icons are drawn for their pixel grid, not scaled down: every pixel is one of the
# scalable icon's colours or wholly transparent, none a blend that scaling leaves at an edge.
colours=$(grep -o '#[0-9a-f]\{6\}' "$share/icons/hicolor/scalable/apps/$app_id.svg" | sort -u | sed 's/$/ff/')
[[ -n $colours ]] || fail "no colours in the scalable icon"
for size in 16 22 24 32 48; do
    icon=$share/icons/hicolor/${size}x$size/apps/$app_id.png
    blends=$(convert "$icon" -alpha set -depth 8 -format '%c' histogram:info:- |
        awk '{ print tolower($3) }' | grep -vxF -e '#00000000' -e "$colours" || true)
    [[ -z $blends ]] ||
        fail "the $size-pixel icon has $(wc -l <<<"$blends") blended colours: $(head -n 4 <<<"$blends" | tr '\n' ' ')..."
done

# lintian as root says so first. Errors fail, and so do these tags of any level, each the mark of
# a program that Debian's build would have made otherwise.
forbidden_tags=(
    'hardening-no-[a-z-]+'                            # a hardening flag left out (bind now, relro, ...)
    'binary-has-unneeded-section'                     # a section that dh_strip removes (.comment, .note)
    '[a-z-]*(rpath|runpath|library-search-path)[a-z-]*' # a library search path
)
status=0
lintian -I --fail-on error "$deb" >"$work/lintian.log" 2>&1 || status=$?
grep -v '^running with root privileges' "$work/lintian.log" || true
((status == 0)) || fail "lintian reports errors"
for tag in "${forbidden_tags[@]}"; do
    grep -E "^[A-Z]: montecarlo-pi: $tag( |\$)" "$work/lintian.log" && fail "lintian reports the tag above"
done
# Installed beside what the machine has (simulated), from the archive of the package's own
# architecture: every dependency is there for it, and nothing has to go. dpkg must know the
# architecture (scripts/test-arch.sh adds it) for apt to have its archive.
known=$(dpkg --print-architecture && dpkg --print-foreign-architectures)
if grep -qxF "$architecture" <<<"$known"; then
    apt-get install --simulate --no-install-recommends "$deb" >"$work/apt.log" 2>&1 ||
        fail "apt-get cannot install the package: $(tail -n 20 "$work/apt.log")"
    grep '^Remv ' "$work/apt.log" && fail "installing the package removes the packages above"
    grep -qE "^Inst montecarlo-pi(:$architecture)? " "$work/apt.log" || fail "apt-get does not install it: $(cat "$work/apt.log")"
    echo "apt-get install --simulate: $(grep -cE '^Inst ' "$work/apt.log") packages to install, none to remove"
else
    echo "apt-get install --simulate: left out, as dpkg does not know the architecture $architecture"
fi
if ((${processor_status:-0} == 77)); then
    echo "SKIP: all but the check of the processor passed; that check could not run here (above)"
    exit 77
fi
echo "PASS"
