#!/bin/sh
# Runs the Windows programs of a cross build under Wine (Debian's wine64), in a
# Wine prefix of the build's own, without a display.
#
#   wine.sh PREFIX boot               makes a fresh prefix (the old one goes) and
#                                     keeps its wineserver up for the programs
#                                     that follow, until idle for a while
#   wine.sh PREFIX stop               ends the prefix's wineserver and whatever
#                                     still runs in it
#   wine.sh PREFIX PROGRAM [ARG...]   runs a Windows program; its exit status
#                                     is the program's
set -eu

prefix=${1:?usage: wine.sh PREFIX boot|stop|PROGRAM [ARG...]}
shift
command=${1:?usage: wine.sh PREFIX boot|stop|PROGRAM [ARG...]}

find_tool() {
    for candidate in "$@"; do
        if command -v "$candidate" >/dev/null 2>&1; then
            command -v "$candidate"
            return
        fi
    done
    echo "wine.sh: none of $* found (Debian: apt-get install wine64 wine)" >&2
    exit 1
}
wine=$(find_tool /usr/lib/wine/wine64 wine64)
wineserver=$(find_tool /usr/lib/wine/wineserver64 wineserver)

export WINEPREFIX="$prefix"
export WINEARCH=win64
export WINELOADER="$wine"
export WINEDEBUG=-all
# No Mono and no Gecko: Wine would offer to download them.
export WINEDLLOVERRIDES="mscoree,mshtml="
# The tests never reach the user's desktop; those that need windows make a
# desktop of their own.
unset DISPLAY WAYLAND_DISPLAY

# The prefix's wineserver, unless it runs already: up until 60 s after its
# last program, so each program starts without booting Wine again, and nothing
# lingers long after the run. It and the services Wine starts with it hold no
# descriptor of the caller: CTest waits for whatever holds a test's output.
start_server() {
    "$wineserver" -p60 </dev/null >/dev/null 2>&1 || true
}

case "$command" in
boot)
    # Wine refuses a prefix that is not an absolute path.
    case "$prefix" in
    /*) ;;
    *)
        echo "wine.sh: the prefix must be an absolute path: $prefix" >&2
        exit 2
        ;;
    esac
    "$wineserver" -k 2>/dev/null || true
    rm -rf "$prefix"
    mkdir -p "$prefix"
    start_server
    if ! "$wine" wineboot --init </dev/null >"$prefix/boot.log" 2>&1; then
        cat "$prefix/boot.log" >&2
        exit 1
    fi
    ;;
stop)
    if [ -d "$prefix" ]; then
        "$wineserver" -k 2>/dev/null || true
    fi
    ;;
*)
    start_server
    exec "$wine" "$@"
    ;;
esac
