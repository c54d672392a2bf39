#!/bin/sh
# CPU share of the windowed game on each screen where nothing is touched, in a real 540 × 960 window on a private
# X server: the first-launch guide (a new player's launch), the home screen (a player who finished the tutorial)
# and the game screen (the test table, Scene/PuzzleTest). Each runs twice, for a short and a long time; the extra
# run time's CPU seconds (user + system of the game process, from getrusage through time(1)) per second are its
# idle share. "launch" is the CPU of the short run of a new player: the start, the launch scene, the guide's
# first seconds. Renderer: auto, software or accelerated.
#
#   bench/idle_screens.sh build/ci/vantle-puzzle [renderer] [short-seconds] [long-seconds]
set -eu
game=${1:?usage: $0 path/to/vantle-puzzle [auto|software|accelerated] [short-seconds] [long-seconds]}
renderer=${2:-auto}
short=${3:-4}
long=${4:-10}
work=$(mktemp -d)
display=:$(( $$ % 400 + 100 ))
Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT INT TERM
sleep 1

# A player who finished the tutorial (the home screen opens at launch) and a new one (the guide opens).
printf 'wait-for passBtn 10\ntap-node passBtn\nwait 2\ntap-cell 1 2\nwait 0.3\ntap-cell 1 2\nwait 2.5\ntap-cell 0 2\nwait 0.3\ntap-cell 0 2\nwait 4\n' \
    > "$work/tutorial.txt"
SDL_AUDIODRIVER=dummy "$game" --headless --seed 7 --data-dir "$work/veteran" --script "$work/tutorial.txt" >/dev/null 2>&1

# CPU seconds of one windowed run: cpu_of SECONDS DATA-DIR ARGS...
cpu_of() {
    seconds=$1 data=$2
    shift 2
    rm -rf "$data.run" && cp -r "$data" "$data.run" 2>/dev/null || mkdir -p "$data.run"
    DISPLAY=$display SDL_AUDIODRIVER=dummy /usr/bin/time -f "%U %S" -o "$work/time" \
        "$game" --renderer "$renderer" --seed 3 --quit-after "$seconds" --data-dir "$data.run" "$@" >/dev/null 2>&1 || true
    awk '{ printf "%.3f", $1 + $2 }' "$work/time"
}

mkdir -p "$work/new"
report() {
    name=$1 data=$2
    shift 2
    a=$(cpu_of "$short" "$data" "$@")
    b=$(cpu_of "$long" "$data" "$@")
    awk -v n="$name" -v a="$a" -v b="$b" -v s="$short" -v l="$long" 'BEGIN {
        printf "%-7s %5.1f%% of one core (%.2f s CPU in %ss, %.2f s in %ss)\n", n, (b - a) / (l - s) * 100, a, s, b, l }'
}
echo "renderer: $renderer"
echo "launch  $(cpu_of "$short" "$work/new") s CPU in the first ${short}s"
report guide "$work/new"
report home "$work/veteran"
report game "$work/veteran" --scene PuzzleTest
