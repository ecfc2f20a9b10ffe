#!/usr/bin/env bash
# Installs those of the named Debian packages that are missing ("name" or "name:arch"), with
# apt-get as root or through sudo, in one apt-get run. A package of another architecture installs
# beside the machine's own (multiarch) once dpkg knows that architecture, which is added here
# where it is not yet, as is each architecture named with --architecture (whose packages a job
# only downloads), and apt's lists are then brought up to date. Waits for another apt to finish,
# and never removes a package: apt-get stops instead of removing one.
# Usage: install-packages.sh [--architecture ARCH]... PACKAGE...
set -euo pipefail

architectures=()
missing=()
while (($#)); do
    case $1 in
    --architecture)
        architectures+=("$2")
        shift 2
        ;;
    *)
        dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'ok installed' || missing+=("$1")
        [[ $1 == *:* ]] && architectures+=("${1#*:}")
        shift
        ;;
    esac
done

sudo=""
[[ $(id -u) -ne 0 ]] && sudo=sudo
known=$( (dpkg --print-architecture && dpkg --print-foreign-architectures) | sort -u)
added=0
for arch in $(printf '%s\n' "${architectures[@]}" | sort -u); do
    if ! grep -qxF "$arch" <<<"$known"; then
        $sudo dpkg --add-architecture "$arch"
        added=1
    fi
done
((${#missing[@]} || added)) || exit 0

# dpkg runs the system's own programs (ldconfig, start-stop-daemon), which a user's PATH may lack.
export PATH=$PATH:/usr/local/sbin:/usr/sbin:/sbin
apt_get=($sudo apt-get -o DPkg::Lock::Timeout=900)
"${apt_get[@]}" update
((${#missing[@]})) || exit 0
DEBIAN_FRONTEND=noninteractive "${apt_get[@]}" install -y --no-install-recommends --no-remove "${missing[@]}"
