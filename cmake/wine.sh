#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs the Windows programs of a cross build under Wine (Debian's wine64), in a
# Wine prefix of the build's own, without a display.
#
#   wine.sh PREFIX boot               makes a fresh prefix (the old one goes) and
#                                     keeps its wineserver up for the programs
#                                     that follow, until idle for a while
#   wine.sh PREFIX stop               ends the prefix's wineserver and whatever
#                                     still runs in it
#   wine.sh PREFIX desktop PROGRAM [ARG...]
#                                     runs a Windows program on an X display of
#                                     its own (Xvfb) with a window manager and a
#                                     notification area, as a desktop has them;
#                                     then ends the prefix's wineserver, and with
#                                     it whatever the program left on that
#                                     display. One such program per prefix at a
#                                     time.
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
    echo "wine.sh: none of $* found (scripts/setup names the Debian packages)" >&2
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
    # Debian's Wine looks for its own fonts in a folder that does not exist and
    # falls back to the host's; the prefix gets them where Windows keeps its
    # fonts, so that "MS Sans Serif" and the dialog fonts are the real ones.
    fonts=/usr/share/wine/fonts
    if [ -d "$fonts" ]; then
        ln -sf "$fonts"/* "$prefix/drive_c/windows/Fonts/"
    fi
    ;;
stop)
    if [ -d "$prefix" ]; then
        "$wineserver" -k 2>/dev/null || true
    fi
    ;;
desktop)
    shift
    [ $# -gt 0 ] || {
        echo "usage: wine.sh PREFIX desktop PROGRAM [ARG...]" >&2
        exit 2
    }
    for tool in Xvfb openbox trayer xprop xwininfo; do
        find_tool "$tool" >/dev/null
    done
    desktop=$(mktemp -d)
    pids=""
    finish() {
        status=$?
        "$wineserver" -k 2>/dev/null || true
        for pid in $pids; do
            kill "$pid" 2>/dev/null || true
        done
        for pid in $pids; do
            wait "$pid" 2>/dev/null || true
        done
        rm -rf "$desktop"
        exit "$status"
    }
    trap finish EXIT
    trap 'exit 1' INT TERM HUP

    # Xvfb writes the number of the display it found free once it takes clients.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$desktop/display" \
        </dev/null >"$desktop/xvfb.log" 2>&1 &
    pids="$!"
    # Polls up to 60 s for a condition, given as a command.
    await() {
        what=$1
        shift
        tries=600
        until "$@" >/dev/null 2>&1; do
            tries=$((tries - 1))
            if [ "$tries" -le 0 ]; then
                echo "wine.sh: $what did not come up" >&2
                cat "$desktop"/*.log >&2
                exit 1
            fi
            sleep 0.1
        done
    }
    await Xvfb grep -q . "$desktop/display"
    DISPLAY=:$(head -n 1 "$desktop/display")
    export DISPLAY

    openbox --sm-disable </dev/null >"$desktop/openbox.log" 2>&1 &
    pids="$! $pids"
    await openbox sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
    # Wine docks its tray icons into the desktop's notification area only when
    # one is there as they are added.
    trayer --edge bottom --align right --widthtype request --height 32 \
        </dev/null >"$desktop/trayer.log" 2>&1 &
    pids="$! $pids"
    # trayer shows its panel once its notification area has taken the tray.
    await trayer sh -c 'xwininfo -name panel | grep -q IsViewable'

    # Nothing an earlier program of the prefix left running (wineboot's
    # desktop process, made without a display) may take this display's place.
    "$wineserver" -k 2>/dev/null || true
    start_server
    "$wine" "$@"
    ;;
*)
    start_server
    exec "$wine" "$@"
    ;;
esac
