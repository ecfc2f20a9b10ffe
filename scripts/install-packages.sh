#!/usr/bin/env bash
# Installs those of the named Debian packages that are missing ("name" or "name:arch"), with
# apt-get as root or through sudo. Waits for another apt to finish, and never removes a package:
# apt-get stops instead of removing one.
set -euo pipefail

missing=()
for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' || missing+=("$package")
done
((${#missing[@]})) || exit 0

sudo=""
[[ $(id -u) -ne 0 ]] && sudo=sudo
apt_get=($sudo apt-get -o DPkg::Lock::Timeout=900)
"${apt_get[@]}" update
DEBIAN_FRONTEND=noninteractive "${apt_get[@]}" install -y --no-install-recommends --no-remove "${missing[@]}"
