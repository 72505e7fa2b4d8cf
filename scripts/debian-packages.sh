# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by the scripts that build or check Vantrel: installs the Debian
# packages a script needs.
#
#   install_debian_packages "The fuzz targets need" clang libclang-rt-14-dev
#
# Installs those of the packages that are missing, with apt-get, when run as
# root. Run as another user, it prints the apt-get line to run as root, led by
# the first argument, and ends the script.
install_debian_packages() {
    local who=$1
    shift
    local missing=()
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$p")
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    if [ "$(id -u)" -ne 0 ]; then
        echo "$who these Debian packages; install them as root and run this again:"
        echo "  apt-get install ${missing[*]}"
        exit 1
    fi
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}
