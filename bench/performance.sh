#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Vantrel's performance figures, all from one run on this machine:
#  - a Convert run over the same 50 full-HD BMP screenshots with every encoder
#    and with one (also with no flushing threads, the writer waiting for the
#    disk itself), against a serial loop of cjpeg with our settings, cjpeg on
#    every core, and ImageMagick's mogrify when it is installed: wall and CPU
#    time, peak memory, the ratios, and how near our run comes to the limit
#    the machine sets (its CPU time spread over all cores);
#  - the same two runs of ours over PNG screenshots, against libvips (vips
#    jpegsave at the same quality, one thread a file as cjpeg has) one file
#    after another and on every core, and mogrify, when they are installed,
#    and how near our run comes to its limit;
#  - peak memory for 10 screenshots of 7680x4320;
#  - a folder of 1,000 and of 5,000 screenshots, per file;
#  - one watch tick with 100 windows on the display, with and without a window
#    manager, when Xvfb and openbox are installed.
#
# usage: bench/performance.sh BUILD_DIR [FOLDER=/var/tmp]
#
# BUILD_DIR is a Release build with the benchmarks (and, for the tick, the
# tests). FOLDER must be on a real disk, not tmpfs: our run flushes every
# target to disk before it deletes its source, and that must be paid here as
# it is at home; the other tools do not flush. Needs cjpeg
# (libjpeg-turbo-progs) and GNU time (/usr/bin/time); vips (libvips-tools) and
# mogrify (imagemagick) are timed when installed.
set -euo pipefail

build=${1:?usage: $0 BUILD_DIR [FOLDER]}
base=${2:-/var/tmp}
bench="$build/bench/vantrel_bench_convert"
tick="$build/bench/vantrel_bench_tick"
count=50
quality=75
cores=$(nproc)

work=$(mktemp -d "$base/vantrel-performance.XXXXXX")
trap 'rm -rf "$work"' EXIT
fstype=$(findmnt -no FSTYPE -T "$work" 2>/dev/null | head -n 1 || true)
fstype=${fstype:-$(stat -f -c %T "$work")}
if [ "$fstype" = tmpfs ]; then
    echo "warning: tmpfs never waits for the disk; give a folder on a real disk" >&2
fi
cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
memory=$(awk '/^MemTotal:/ { printf "%.0f", $2 / 1048576 }' /proc/meminfo)
echo "machine: ${cpu:-unknown CPU}, $cores cores, $memory GB; $(uname -sr); $fstype"
echo "load average at the start: $(cut -d ' ' -f 1-3 /proc/loadavg)"

# GNU time's figures of one command: wall, user and system seconds, and the
# peak resident memory in kB of the largest single process.
timed() {
    /usr/bin/time -f '%e %U %S %M' -o "$work/time.txt" "$@" >"$work/output.txt"
    read -r wall user sys rss <"$work/time.txt"
}

# A game folder holding a fresh copy of the screenshots in FOLDER.
fresh() {
    rm -rf "$work/game"
    mkdir -p "$work/game/System" "$work/game/ScreenShots"
    echo MZ >"$work/game/System/UT2004.exe"
    cp "$1"/* "$work/game/ScreenShots/"
    # The copies' own write-back must not land inside the timed run.
    sync
}
shots="$work/game/ScreenShots"

rows=()
ratioOf() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
cpuOf() { awk -v u="$1" -v s="$2" 'BEGIN { printf "%.2f", u + s }'; }
megabytes() { awk -v k="$1" 'BEGIN { printf "%.0f", k / 1024 }'; }
# Records the last timed command as a table row.
row() {
    rows+=("$1|$wall|$(cpuOf "$user" "$sys")|$(megabytes "$rss")")
}
# Checks that our run left every screenshot converted and no source.
checkOurs() {
    local jpegs sources
    jpegs=$(find "$shots" -name '*.jpg' | wc -l)
    sources=$(find "$shots" \( -name '*.bmp' -o -name '*.png' \) | wc -l)
    if [ "$jpegs" -ne "$1" ] || [ "$sources" -ne 0 ]; then
        echo "error: our run left $jpegs JPEG files and $sources sources of $1" >&2
        exit 1
    fi
}
table() {
    local title=$1 reference=$2
    shift 2
    echo
    echo "| $title | wall s | CPU s (user+sys) | peak memory MB | ours (all encoders) / this, wall |"
    echo "| --- | ---: | ---: | ---: | ---: |"
    for entry in "$@"; do
        IFS='|' read -r name w c m <<<"$entry"
        echo "| $name | $w | $c | $m | $(ratioOf "$reference" "$w") |"
    done
}

echo "laying out $count screenshots of 1920x1080 ..."
"$bench" --generate "$work/bmp" --count "$count"
"$bench" --generate "$work/png" --count "$count" --format png

# Ours, with every encoder and with one.
fresh "$work/bmp"
timed "$bench" --run "$work/game" --encoders 0
checkOurs "$count"
mkdir "$work/ours" && mv "$shots"/*.jpg "$work/ours/"
allWall=$wall allCpu=$(cpuOf "$user" "$sys")
row "ours, $cores encoders"
fresh "$work/bmp"
timed "$bench" --run "$work/game" --encoders 1
checkOurs "$count"
oneWall=$wall
row "ours, 1 encoder"
# One encoder, and the thread that names the files writes each itself and
# waits for the disk: a run with no parallel work but the deletion of sources.
fresh "$work/bmp"
timed "$bench" --run "$work/game" --encoders 1 --flushers off
checkOurs "$count"
serialWall=$wall
row "ours, 1 encoder, no flushing threads"

# cjpeg with our settings, one file after the other.
fresh "$work/bmp"
# The loop's own shell expands its arguments, not this one.
# shellcheck disable=SC2016
loop='for bmp; do cjpeg -dct float -quality '"$quality"' -baseline -outfile "${bmp%.bmp}.jpg" "$bmp"; done'
timed bash -c "$loop" cjpeg-loop "$shots"/*.bmp
same=0
for jpg in "$shots"/*.jpg; do
    cmp -s "$jpg" "$work/ours/$(basename "$jpg")" && same=$((same + 1))
done
row "cjpeg loop"

# cjpeg on every core: the same loop over a share of the files per core.
fresh "$work/bmp"
# shellcheck disable=SC2016
timed sh -c 'n=$1 share=$2 loop=$3; shift 3; printf "%s\0" "$@" |
        xargs -0 -P "$n" -n "$share" bash -c "$loop" cjpeg-share' \
    cjpeg-cores "$cores" "$(((count + cores - 1) / cores))" "$loop" "$shots"/*.bmp
row "cjpeg, $cores at once (xargs -P $cores)"

if command -v mogrify >/dev/null; then
    fresh "$work/bmp"
    timed mogrify -quality "$quality" -format jpg "$shots"/*.bmp
    row "mogrify -quality $quality"
fi
table "$count screenshots 1920x1080 BMP, quality $quality" "$allWall" "${rows[@]}"
limit=$(awk -v w="$allWall" -v c="$allCpu" -v n="$cores" 'BEGIN { printf "%.2f", w / (c / n) }')
echo
echo "limit: our wall time / (its CPU time / $cores cores) = $limit (goal: at most 1.15)"
echo "ours with $cores encoders / with 1: $(ratioOf "$allWall" "$oneWall"); / with 1 and no flushing threads: $(ratioOf "$allWall" "$serialWall") (goal: at most 0.60)"
echo "our JPEG files byte-identical to cjpeg's: $same of $count"

# PNG screenshots: decoding costs several times the encoding.
rows=()
fresh "$work/png"
timed "$bench" --run "$work/game" --encoders 0
checkOurs "$count"
pngAll=$wall pngCpu=$(cpuOf "$user" "$sys")
row "ours, $cores encoders"
fresh "$work/png"
timed "$bench" --run "$work/game" --encoders 1
checkOurs "$count"
pngOne=$wall
row "ours, 1 encoder"
if command -v vips >/dev/null; then
    # One thread a vips process, as cjpeg has; on every core, a share of the
    # files per core, as for cjpeg.
    # shellcheck disable=SC2016
    vipsLoop='for png; do VIPS_CONCURRENCY=1 vips jpegsave "$png" "${png%.png}.jpg" --Q '"$quality"'; done'
    fresh "$work/png"
    timed bash -c "$vipsLoop" vips-loop "$shots"/*.png
    row "vips jpegsave --Q $quality, one after another"
    fresh "$work/png"
    # shellcheck disable=SC2016
    timed sh -c 'n=$1 share=$2 loop=$3; shift 3; printf "%s\0" "$@" |
            xargs -0 -P "$n" -n "$share" bash -c "$loop" vips-share' \
        vips-cores "$cores" "$(((count + cores - 1) / cores))" "$vipsLoop" "$shots"/*.png
    row "vips jpegsave, $cores at once (xargs -P $cores)"
fi
if command -v mogrify >/dev/null; then
    fresh "$work/png"
    timed mogrify -quality "$quality" -format jpg "$shots"/*.png
    row "mogrify -quality $quality"
fi
table "$count screenshots 1920x1080 PNG, quality $quality" "$pngAll" "${rows[@]}"
limit=$(awk -v w="$pngAll" -v c="$pngCpu" -v n="$cores" 'BEGIN { printf "%.2f", w / (c / n) }')
echo
echo "limit: our wall time / (its CPU time / $cores cores) = $limit (goal: at most 1.15)"
echo "ours with $cores encoders / with 1: $(ratioOf "$pngAll" "$pngOne")"

# Peak memory against what the encoders may hold: 3 decoded pictures each,
# plus the JPEG streams on their way to the disk (two files per encoder, one per
# flushing thread and one more), plus what the program holds before it reads any file.
rm -rf "$work/game/ScreenShots"/*
timed "$bench" --run "$work/game" --encoders 0
baseline=$rss
memoryLine() {
    local files=$1 width=$2 height=$3 peak=$4
    local encoders=$((cores < files ? cores : files))
    local jpeg
    jpeg=$(find "$shots" -name '*.jpg' -printf '%s\n' | sort -n | tail -n 1)
    awk -v e="$encoders" -v w="$width" -v h="$height" -v j="$jpeg" -v b="$baseline" \
        -v p="$peak" -v f="$files" 'BEGIN {
            picture = w * h * 3 / 1048576
            bound = e * 3 * picture + (2 * e + 3) * j / 1048576 + b / 1024
            printf "%d screenshots of %dx%d: peak %.0f MB; goal %.0f MB (%d encoders x 3 x %.1f MB a picture, %d JPEG streams of at most %.1f MB, %.0f MB before any file)\n",
                f, w, h, p / 1024, bound, e, picture, 2 * e + 3, j / 1048576, b / 1024
        }'
}
echo
fresh "$work/bmp"
timed "$bench" --run "$work/game" --encoders 0
memoryLine "$count" 1920 1080 "$rss"
rm -rf "$work/bmp" "$work/png" "$work/ours"
"$bench" --generate "$work/big" --count 10 --size 7680x4320
fresh "$work/big"
timed "$bench" --run "$work/game" --encoders 0
checkOurs 10
memoryLine 10 7680 4320 "$rss"
rm -rf "$work/big" "$work/game"

echo
echo "folders of many screenshots (64x36 pixels, so each file's fixed costs show):"
"$bench" --many 1000 --dir "$work"
"$bench" --many 5000 --dir "$work"

echo
if [ -x "$tick" ] && command -v Xvfb >/dev/null && command -v openbox >/dev/null; then
    echo "watch tick while the game is not running (Xvfb, 100 mapped windows of other programs):"
    "$tick" --windows 100 --ticks 2000
else
    echo "watch tick: skipped (needs $tick, Xvfb and openbox)"
fi
echo "load average at the end: $(cut -d ' ' -f 1-3 /proc/loadavg)"
