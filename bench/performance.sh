#!/usr/bin/env bash
# Times one Convert run of ours against a loop of cjpeg with the same settings
# over the same full-HD screenshots, on the same disk folder.
#
# usage: convert_vs_cjpeg.sh BENCH_BINARY [COUNT=50] [ROUNDS=3] [FOLDER=/var/tmp]
#
# FOLDER must be on a real disk, not tmpfs, so the flush of every target to
# disk that our run does before it deletes a source is really paid.
# Needs cjpeg (libjpeg-turbo-progs) and GNU time (/usr/bin/time).
set -euo pipefail

bench=${1:?usage: $0 BENCH_BINARY [COUNT] [ROUNDS] [FOLDER]}
count=${2:-50}
rounds=${3:-3}
base=${4:-/var/tmp}

work=$(mktemp -d "$base/vantrel-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
fstype=$(findmnt -no FSTYPE -T "$work" 2>/dev/null | head -n 1 || true)
fstype=${fstype:-$(stat -f -c %T "$work")}
echo "folder: $work (file system: $fstype), $count screenshots of 1920x1080"
if [ "$fstype" = tmpfs ]; then
    echo "warning: tmpfs never waits for the disk; give a folder on a real disk" >&2
fi
echo "ours: Convert at compression 25; cjpeg: -dct float -quality 75 -baseline"

"$bench" --generate "$work/master" --count "$count"

# GNU time's figures of one command: wall, user and system seconds, and the
# maximum resident set size in kB (what -v shows as "Maximum resident set size").
timed() {
    /usr/bin/time -f '%e %U %S %M' -o "$work/time.txt" "$@"
}
ratios=()
cpuRatios=()
for ((round = 1; round <= rounds; round++)); do
    rm -rf "$work/game" "$work/cjpeg"
    mkdir -p "$work/game/System" "$work/game/ScreenShots" "$work/cjpeg"
    echo MZ >"$work/game/System/UT2004.exe"
    cp "$work"/master/*.bmp "$work/game/ScreenShots/"
    cp "$work"/master/*.bmp "$work/cjpeg/"
    # The copies' own write-back must not land inside either timed part.
    sync

    timed "$bench" --run "$work/game" >"$work/ours.txt"
    read -r ours oursUser oursSys rss <"$work/time.txt"
    sync
    # The loop's own shell expands its argument, not this one.
    # shellcheck disable=SC2016
    timed bash -c '
        for bmp in "$1"/*.bmp; do
            cjpeg -dct float -quality 75 -baseline -outfile "${bmp%.bmp}.jpg" "$bmp"
        done' cjpeg-loop "$work/cjpeg"
    read -r theirs theirsUser theirsSys _ <"$work/time.txt"

    written=$(find "$work/game/ScreenShots" -name '*.jpg' | wc -l)
    left=$(find "$work/game/ScreenShots" -name '*.bmp' | wc -l)
    same=0
    for jpg in "$work"/cjpeg/*.jpg; do
        if cmp -s "$jpg" "$work/game/ScreenShots/$(basename "$jpg")"; then
            same=$((same + 1))
        fi
    done
    ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.3f", a / b }')
    cpuRatio=$(awk -v a="$oursUser" -v b="$oursSys" -v c="$theirsUser" -v d="$theirsSys" \
        'BEGIN { printf "%.3f", (a + b) / (c + d) }')
    ratios+=("$ratio")
    cpuRatios+=("$cpuRatio")
    printf 'round %d: wall ours %s s, cjpeg loop %s s, ratio %s; cpu (user+sys) ours %s+%s s, ' \
        "$round" "$ours" "$theirs" "$ratio" "$oursUser" "$oursSys"
    printf 'cjpeg %s+%s s, ratio %s; our peak memory %s kB; ' \
        "$theirsUser" "$theirsSys" "$cpuRatio" "$rss"
    printf '%d written, %d BMPs left, %d of %d byte-identical to cjpeg\n' \
        "$written" "$left" "$same" "$count"
done

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "median wall ratio (ours / cjpeg): $(median "${ratios[@]}")"
echo "median cpu ratio (ours / cjpeg): $(median "${cpuRatios[@]}")"
