#!/usr/bin/env bash
# The armhf package's check of the processor (packaging/armhf/preinst), run as dpkg runs it before
# an install or an upgrade, on what the machines of the table below show it: their kernel's name
# for the processor (uname -m, from a uname of the test's own first in PATH) and their
# /proc/cpuinfo (bound over the real one in a mount namespace of the test's own). An ARMv6
# processor stops the install with status 1 and the message naming the boards; ARMv7 and later
# pass in silence, and so does dpkg's undoing of a failed upgrade, whatever the processor. Given
# the package too, dpkg installs it, with a database and a root of the test's own: refused on a
# Raspberry Pi Zero W with nothing unpacked, installed on a Raspberry Pi 4.
# Where no mount namespace can be made, it says why and ends with status 77, skipped.
#   ProcessorCheck.sh PREINST [PACKAGE.deb]
set -euo pipefail
preinst=$(realpath "$1")
deb=${2:+$(realpath "$2")}

fail() {
    echo "FAIL: $*"
    exit 1
}
command -v unshare >/dev/null || fail "unshare is missing (Debian's util-linux)"
# A mount namespace of its own, to show the check another /proc/cpuinfo: root makes one as it is;
# another user is root in a user namespace of its own, which a system may not give (a chroot never
# does, nor a kernel with them turned off). The mounts' propagation is left as it is, which a
# chroot's root, no mount point, could not change, and /proc alone is made private before the bind.
namespace=(unshare --mount --propagation unchanged)
[[ $(id -u) -eq 0 ]] || namespace+=(--map-root-user)
if ! reason=$("${namespace[@]}" mount --make-rprivate /proc 2>&1); then
    echo "SKIP: ${namespace[*]} cannot make a mount namespace here, to show the check another /proc/cpuinfo: $reason"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# /proc/cpuinfo of each machine, as its kernel writes it: the ARM1176 reports "CPU architecture: 7";
# a 64-bit kernel shows a 32-bit program an ARMv8 processor in ARMv7's terms; kernels before 3.8
# named the model on a "Processor" line; QEMU's user mode on a PC shows the PC's.
cat >"$work/bcm2835-b-plus" <<'EOF'
processor	: 0
model name	: ARMv6-compatible processor rev 7 (v6l)
BogoMIPS	: 697.95
Features	: half thumb fastmult vfp edsp java tls
CPU implementer	: 0x41
CPU architecture: 7
CPU variant	: 0x0
CPU part	: 0xb76
CPU revision	: 7

Hardware	: BCM2835
Revision	: 0010
Model		: Raspberry Pi Model B Plus Rev 1.2
EOF
sed -e 's/^BogoMIPS.*/BogoMIPS	: 997.08/' -e 's/^Revision.*/Revision	: 9000c1/' \
    -e 's/^Model.*/Model		: Raspberry Pi Zero W Rev 1.1/' "$work/bcm2835-b-plus" >"$work/bcm2835-zero-w"
cat >"$work/bcm2835-kernel-3.6" <<'EOF'
Processor	: ARMv6-compatible processor rev 7 (v6l)
BogoMIPS	: 697.95
Features	: swp half thumb fastmult vfp edsp java tls
CPU implementer	: 0x41
CPU architecture: 7
CPU variant	: 0x0
CPU part	: 0xb76
CPU revision	: 7

Hardware	: BCM2708
Revision	: 000e
EOF
cat >"$work/bcm2836-pi-2" <<'EOF'
processor	: 0
model name	: ARMv7 Processor rev 5 (v7l)
BogoMIPS	: 38.40
Features	: half thumb fastmult vfp edsp neon vfpv3 tls vfpv4 idiva idivt vfpd32 lpae evtstrm
CPU implementer	: 0x41
CPU architecture: 7
CPU variant	: 0x0
CPU part	: 0xc07
CPU revision	: 5

Hardware	: BCM2835
Revision	: a01041
Model		: Raspberry Pi 2 Model B Rev 1.1
EOF
cat >"$work/bcm2837-pi-3" <<'EOF'
processor	: 0
model name	: ARMv7 Processor rev 4 (v7l)
BogoMIPS	: 38.40
Features	: half thumb fastmult vfp edsp neon vfpv3 tls vfpv4 idiva idivt vfpd32 lpae evtstrm crc32
CPU implementer	: 0x41
CPU architecture: 7
CPU variant	: 0x0
CPU part	: 0xd03
CPU revision	: 4

Hardware	: BCM2835
Revision	: a02082
Model		: Raspberry Pi 3 Model B Rev 1.2
EOF
sed -e 's/^Revision.*/Revision	: 902120/' -e 's/^Model.*/Model		: Raspberry Pi Zero 2 W Rev 1.0/' \
    "$work/bcm2837-pi-3" >"$work/rp3a0-zero-2-w"
cat >"$work/bcm2711-pi-4-arm64-kernel" <<'EOF'
processor	: 0
model name	: ARMv8 Processor rev 3 (v8l)
BogoMIPS	: 108.00
Features	: half thumb fastmult vfp edsp neon vfpv3 tls vfpv4 idiva idivt lpae evtstrm crc32
CPU implementer	: 0x41
CPU architecture: 8
CPU variant	: 0x0
CPU part	: 0xd08
CPU revision	: 3

Revision	: c03114
Model		: Raspberry Pi 4 Model B Rev 1.4
EOF
sed -e 's/rev 3 (v8l)/rev 1 (v8l)/' -e 's/^CPU part.*/CPU part	: 0xd0b/' -e 's/^CPU revision.*/CPU revision	: 1/' \
    -e 's/^Revision.*/Revision	: d04170/' -e 's/^Model.*/Model		: Raspberry Pi 5 Model B Rev 1.0/' \
    "$work/bcm2711-pi-4-arm64-kernel" >"$work/bcm2712-pi-5-arm64-kernel"
cat >"$work/pc" <<'EOF'
processor	: 0
vendor_id	: AuthenticAMD
cpu family	: 25
model		: 1
model name	: AMD EPYC 7B13
flags		: fpu vme de pse tsc msr pae mce cx8 apic sep mtrr pge mca cmov
EOF
: >"$work/empty"

# machine  uname -m  cpuinfo  verdict
cases=(
    "Raspberry Pi 1 B+|armv6l|bcm2835-b-plus|refused"
    "Raspberry Pi Zero W|armv6l|bcm2835-zero-w|refused"
    "Raspberry Pi 1 B, kernel 3.6|armv6l|bcm2835-kernel-3.6|refused"
    "Raspberry Pi Zero W, its machine name not one known here|arm|bcm2835-zero-w|refused"
    "QEMU's user mode as an ARM1176, on a PC|armv6l|pc|refused"
    "Raspberry Pi 2 B|armv7l|bcm2836-pi-2|installed"
    "Raspberry Pi 3 B, 32-bit kernel|armv7l|bcm2837-pi-3|installed"
    "Raspberry Pi Zero 2 W|armv7l|rp3a0-zero-2-w|installed"
    "Raspberry Pi 4 B, 64-bit kernel|aarch64|bcm2711-pi-4-arm64-kernel|installed"
    "Raspberry Pi 4 B, 64-bit kernel, linux32|armv8l|bcm2711-pi-4-arm64-kernel|installed"
    "Raspberry Pi 5, 64-bit kernel|aarch64|bcm2712-pi-5-arm64-kernel|installed"
    "Raspberry Pi 2 B, its machine name not one known here|arm|bcm2836-pi-2|installed"
    "QEMU's user mode as its default ARM processor, on a PC|armv7l|pc|installed"
    "nothing known of the processor|unknown|empty|installed"
)

# on MACHINE CPUINFO COMMAND...: runs the command on that machine, its output in $work/out.
on() {
    mkdir -p "$work/bin"
    printf '#!/bin/sh\n[ "$1" = -m ] && echo %s\n' "$1" >"$work/bin/uname"
    chmod +x "$work/bin/uname"
    "${namespace[@]}" sh -c 'mount --make-rprivate /proc && mount --bind "$1" /proc/cpuinfo && shift &&
        PATH=$0:$PATH exec "$@"' \
        "$work/bin" "$work/$2" "${@:3}" >"$work/out" 2>&1
}
# run MACHINE CPUINFO ARGUMENT...: the check's status on that machine, run as dpkg runs it.
run() {
    local status=0
    on "$1" "$2" sh "$preinst" "${@:3}" || status=$?
    echo "$status"
}
refusal_said() {
    grep -q 'needs ARMv7 or later' "$work/out" && grep -q 'Raspberry Pi 1, Zero, Zero W' "$work/out" &&
        grep -q 'Raspberry Pi 2, 3, 4, 400, 5, Zero 2 W' "$work/out"
}

for row in "${cases[@]}"; do
    IFS='|' read -r machine name cpuinfo verdict <<<"$row"
    for argument in install upgrade; do
        status=$(run "$name" "$cpuinfo" "$argument" 1.0-1)
        if [[ $verdict == refused ]]; then
            ((status == 1)) || fail "$machine ($name), preinst $argument: status $status, not 1"
            refusal_said || fail "$machine ($name), preinst $argument: the message names neither the need nor the boards: $(cat "$work/out")"
        else
            ((status == 0)) || fail "$machine ($name), preinst $argument: status $status: $(cat "$work/out")"
            [[ ! -s $work/out ]] || fail "$machine ($name), preinst $argument wrote: $(cat "$work/out")"
        fi
    done
    # dpkg undoes a failed upgrade with abort-upgrade, which must not fail in turn.
    status=$(run "$name" "$cpuinfo" abort-upgrade 1.0-1)
    ((status == 0)) || fail "$machine ($name), preinst abort-upgrade: status $status: $(cat "$work/out")"
    echo "$machine: uname -m $name, $cpuinfo: $verdict"
done

if [[ -n $deb ]]; then
    # dpkg of this machine, for the package's architecture, its dependencies left out: the
    # maintainer scripts run without a change of root, by the sh of this machine.
    dpkg_install() {
        rm -rf "$work/admin" "$work/root"
        mkdir -p "$work/admin/info" "$work/admin/updates" "$work/admin/triggers" "$work/root"
        touch "$work/admin/status" "$work/admin/available"
        on "$1" "$2" dpkg --admindir="$work/admin" --instdir="$work/root" --force-architecture --force-depends \
            --force-script-chrootless --force-not-root --install "$deb"
    }
    installed_status() { dpkg-query --admindir="$work/admin" -W -f='${Status}' montecarlo-pi 2>/dev/null || true; }
    dpkg_install armv6l bcm2835-zero-w && fail "dpkg installed the package on a Raspberry Pi Zero W: $(cat "$work/out")"
    refusal_said || fail "dpkg on a Raspberry Pi Zero W does not pass the message on: $(cat "$work/out")"
    [[ -z $(find "$work/root" -mindepth 1) ]] || fail "dpkg unpacked on a Raspberry Pi Zero W: $(find "$work/root" -mindepth 1)"
    [[ $(installed_status) != *" installed" ]] || fail "the package is installed on a Raspberry Pi Zero W"
    echo "dpkg --install on a Raspberry Pi Zero W: refused, nothing unpacked ($(installed_status))"
    dpkg_install aarch64 bcm2711-pi-4-arm64-kernel || fail "dpkg did not install the package on a Raspberry Pi 4: $(cat "$work/out")"
    [[ -x $work/root/usr/bin/montecarlo-pi ]] || fail "dpkg installed no program on a Raspberry Pi 4"
    [[ $(installed_status) == "install ok installed" ]] || fail "the package's state on a Raspberry Pi 4: $(installed_status)"
    echo "dpkg --install on a Raspberry Pi 4: installed ($(installed_status))"
fi
echo "PASS"
