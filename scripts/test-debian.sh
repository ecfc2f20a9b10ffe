#!/usr/bin/env bash
# Runs the test command on a fresh minimal Debian of another release, as a new user would: makes
# the system with debootstrap (--variant=minbase) from this machine's own Debian mirror, copies
# this tree into it and runs `bash scripts/test.sh` there, as root, with no locale and nothing else
# of this shell's environment but CC and CXX.
#   bash scripts/test-debian.sh [--keep] [--copy FILE]... RELEASE [COMMAND [ARGUMENT]...]
# RELEASE is a codename or suite of the mirror: trixie (Debian 13), testing, bookworm (Debian 12).
# A COMMAND given runs instead of the tests, in the copied tree; each FILE is copied beside it
# first (a package to install there, say). The system is made anew in a folder of its own under
# /var/tmp, and removed afterwards unless --keep asks to keep it for a look (its files alone: it
# never runs again). It runs in mount and process namespaces of its own, so that whatever happens
# its mounts end and its processes are ended with it.
set -euo pipefail
cd "$(dirname "$0")/.."
export PATH=$PATH:/usr/local/sbin:/usr/sbin:/sbin # debootstrap and chroot, which a user's PATH may lack

usage() {
    echo "usage: $0 [--keep] [--copy FILE]... RELEASE [COMMAND [ARGUMENT]...]" >&2
    exit 2
}

# The URI of the mirror that apt's sources here take the given suite from.
mirror_of() {
    apt-get indextargets --format '$(RELEASE) $(REPO_URI)' | awk -v suite="$1" '$1 == suite { print $2; exit }'
}

# An entry of apt's sources: source_entry URI SUITE...
source_entry() {
    printf 'Types: deb\nURIs: %s\nSuites: %s\nComponents: main\n' "$1" "${*:2}"
    printf 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg\n\n'
}

# Copies this tree into the folder given: the files git has, uncommitted changes included, or,
# outside git, all but the build folders.
copy_tree() {
    mkdir -p "$1"
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -z --cached --others --exclude-standard |
            while IFS= read -r -d '' file; do [[ -e $file || -L $file ]] && printf '%s\0' "$file"; done |
            tar -c --null -T - | tar -x -C "$1"
    else
        tar -c --exclude='./build*' --exclude=node_modules . | tar -x -C "$1"
    fi
}

# Runs a command in mount, process and IPC namespaces of its own: once the command's first process
# ends, the kernel ends every other one and takes the namespace's mounts away. Killed, this script
# kills it, and so all of it.
namespace_pid=""
in_namespaces() {
    unshare --mount --propagation private --pid --ipc --fork --kill-child "$@" <&0 &
    namespace_pid=$!
    local status=0
    wait "$namespace_pid" || status=$?
    namespace_pid=""
    return "$status"
}
end_namespace() {
    [[ -n $namespace_pid ]] || return 0
    kill -KILL "$namespace_pid" 2>/dev/null || true
    wait "$namespace_pid" 2>/dev/null || true
    # The kernel ends the namespace's processes as it gets to them: the system is left alone once
    # none runs there.
    local _
    for _ in $(seq 100); do
        [[ -n $(find /proc -maxdepth 2 -name root -lname "$folder/*" 2>/dev/null | head -n 1) ]] || break
        sleep 0.1
    done
}

# Mounts what a chroot needs of a running system into the system given, then runs the command
# there with env -i and the rest of the arguments: mounted in a namespace of in_namespaces, each
# mount ends with it.
# shellcheck disable=SC2016 # expanded by the namespace's shell
enter_system='
    system=$1
    shift
    mount -t proc proc "$system/proc"
    mount -t sysfs sysfs "$system/sys"
    mount --bind /dev "$system/dev"
    mount -t devpts devpts "$system/dev/pts" -o newinstance,ptmxmode=0666,mode=0620
    mount --bind "$system/dev/pts/ptmx" "$system/dev/ptmx"
    mount -t tmpfs tmpfs "$system/dev/shm" -o mode=1777
    mount -t tmpfs tmpfs "$system/tmp" -o mode=1777
    mount -t tmpfs tmpfs "$system/run" -o mode=755
    exec chroot "$system" env -i "$@"'

main() {
    local copies=() keep=0
    while [[ ${1:-} == --* ]]; do
        case $1 in
        --copy)
            [[ -f ${2:-} ]] || usage
            copies+=("$(realpath "$2")")
            shift 2
            ;;
        --keep)
            keep=1
            shift
            ;;
        *) usage ;;
        esac
    done
    local release=${1:-}
    [[ $release =~ ^[a-z]+$ ]] || usage
    shift
    local command=("$@")
    ((${#command[@]})) || command=(bash scripts/test.sh)
    [[ $(id -u) -eq 0 ]] || { echo "$0: debootstrap and chroot need root" >&2; exit 1; }

    bash scripts/packages.sh debian

    # The mirror this machine installs its own Debian from, as apt has it from its sources.
    local host_codename mirror security
    host_codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    mirror=$(mirror_of "$host_codename")
    [[ -n $mirror ]] || { echo "$0: no Debian mirror for $host_codename in apt's sources" >&2; exit 1; }
    security=$(mirror_of "$host_codename-security")

    # debootstrap knows the releases it was made with; a newer one is laid out as unstable is.
    local script=/usr/share/debootstrap/scripts/$release
    [[ -e $script ]] || script=/usr/share/debootstrap/scripts/sid

    folder=$(mktemp -d "/var/tmp/montecarlo-debian-$release.XXXXXX")
    # Nothing is ever mounted in this script's own namespace, so removing the folder removes the
    # system's files alone.
    if ((keep)); then
        trap 'end_namespace; echo "test-debian: the system is kept in $folder/system"' EXIT
    else
        trap 'end_namespace; rm -rf --one-file-system "$folder"' EXIT
    fi
    trap 'exit 130' INT TERM HUP
    local system=$folder/system start
    start=$(date +%s)
    in_namespaces debootstrap --variant=minbase "$release" "$system" "$mirror" "$script" \
        >"$folder/debootstrap.log" 2>&1 || { tail -n 30 "$folder/debootstrap.log"; exit 1; }
    echo "test-debian: $release made by debootstrap in $(($(date +%s) - start)) s"

    # A stable release has its updates and security suites; testing and unstable have neither. A
    # package leaves testing now and then until it migrates again (Wine, and with it fonts-wine, has
    # been out of it for a while): as users of testing do, the system takes such a package from
    # unstable, its own release preferred for every other one.
    local sources
    case $release in
    testing)
        sources=$(source_entry "$mirror" "$release" && source_entry "$mirror" unstable)
        echo "APT::Default-Release \"$release\";" >"$system/etc/apt/apt.conf.d/99default-release"
        ;;
    unstable | sid | experimental) sources=$(source_entry "$mirror" "$release") ;;
    *)
        sources=$(source_entry "$mirror" "$release" "$release-updates")
        [[ -z $security ]] || sources+=$'\n\n'$(source_entry "$security" "$release-security")
        ;;
    esac
    rm -f "$system/etc/apt/sources.list"
    echo "$sources" >"$system/etc/apt/sources.list.d/debian.sources"
    # The mirror may serve a release as a snapshot whose Release file has expired, which apt would
    # refuse; a current system has no need of this.
    echo 'Acquire::Check-Valid-Until "false";' >"$system/etc/apt/apt.conf.d/99snapshot"
    cp /etc/resolv.conf "$system/etc/resolv.conf"

    local tree=/root/montecarlo-pi
    copy_tree "$system$tree"
    ((${#copies[@]} == 0)) || cp "${copies[@]}" "$system$tree/"

    local environment=(PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root)
    [[ -z ${CC:-} ]] || environment+=("CC=$CC")
    [[ -z ${CXX:-} ]] || environment+=("CXX=$CXX")
    echo "test-debian: $(. "$system/etc/os-release" && echo "$PRETTY_NAME") from $mirror: ${command[*]}"
    start=$(date +%s)
    local status=0
    in_namespaces bash -euo pipefail -c "$enter_system" test-debian "$system" \
        "${environment[@]}" bash -c 'cd "$0" && exec "$@"' "$tree" "${command[@]}" || status=$?
    echo "test-debian: $release: the command ended with status $status after $(($(date +%s) - start)) s"
    return "$status"
}

main "$@"
exit
