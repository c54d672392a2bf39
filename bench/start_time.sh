#!/bin/sh
# Exec → the first frame on screen (the launch art) of the windowed game, on a private X server: the wall clock
# just before exec against the moment the game logs its first present ("first frame shown at N ms"). Five runs
# per renderer choice, each a new player's launch; prints each run and the median.
#
#   bench/start_time.sh build/ci/vantle-puzzle
set -eu
game=${1:?usage: $0 path/to/vantle-puzzle}
work=$(mktemp -d)
display=:$(( $$ % 400 + 100 ))
Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT INT TERM
sleep 1

for renderer in auto software; do
    runs=""
    for i in 1 2 3 4 5; do
        rm -rf "$work/data"
        start=$(date +%s%3N)
        DISPLAY=$display SDL_AUDIODRIVER=dummy "$game" --renderer "$renderer" --quit-after 0.5 --data-dir "$work/data" \
            >/dev/null 2>"$work/err" || true
        shown=$(sed -n 's/.*first frame shown at \([0-9]*\) ms.*/\1/p' "$work/err" | head -n 1)
        [ -n "$shown" ] || { echo "run $i ($renderer): no first frame logged" >&2; continue; }
        runs="$runs $((shown - start))"
    done
    echo "$renderer:$runs" | awk '{ n = NF - 1; for (i = 2; i <= NF; ++i) v[i - 1] = $i;
        for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
        printf "%-9s exec → first frame: median %d ms (runs:", $1, v[int((n + 1) / 2)];
        for (i = 2; i <= NF; ++i) printf " %s", $i; print " ms)" }'
done
