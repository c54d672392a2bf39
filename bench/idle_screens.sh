#!/bin/sh
# CPU share of the windowed game on each screen left alone, in a real 540 × 960 window on a private X server.
# Each screen is reached by a script (taps and waits, stepped as fast as frames go), then the script's last
# command, "idle S", hands the window to its own loop for S seconds, as a player leaves it. Each screen runs twice,
# idle for a short and a long time; the extra run's CPU seconds (user + system of the game process, from
# getrusage through time(1)) per extra second are its idle share. The launch screen is measured within its hold
# (0.3 s against 1.2 s after the start), where the loading behind it counts too.
# Renderer: auto, software or accelerated.
#
#   bench/idle_screens.sh build/ci/vantle-puzzle [renderer] [short-seconds] [long-seconds]
set -eu
game=${1:?usage: $0 path/to/vantle-puzzle [auto|software|accelerated] [short-seconds] [long-seconds]}
renderer=${2:-auto}
redraw=${REDRAW:-changes}  # REDRAW=whole: every frame drawn whole, to compare
short=${3:-3}
long=${4:-9}
work=$(mktemp -d)
display=:$(( $$ % 400 + 100 ))
Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT INT TERM
sleep 1

# A player who finished the tutorial (the home screen opens at launch) and a new one (the guide opens).
printf 'wait-for nextBtn 10\nwait 0.6\ntap-node nextBtn\nwait 0.6\ntap-node nextBtn\nwait 0.6\ntap-node startBtn\nwait 2\ntap-cell 1 2\nwait 0.3\ntap-cell 1 2\nwait 2.5\ntap-cell 0 2\nwait 0.3\ntap-cell 0 2\nwait 11\n' \
    > "$work/tutorial.txt"
SDL_AUDIODRIVER=dummy "$game" --headless --seed 7 --data-dir "$work/veteran" --script "$work/tutorial.txt" >/dev/null 2>&1
mkdir -p "$work/new"

# CPU seconds of one windowed run: cpu_of IDLE-SECONDS DATA-DIR SCRIPT ARGS...
cpu_of() {
    seconds=$1 data=$2 script=$3
    shift 3
    rm -rf "$data.run" && cp -r "$data" "$data.run"
    printf '%s\nidle %s\n' "$script" "$seconds" > "$work/script.txt"
    DISPLAY=$display SDL_AUDIODRIVER=dummy /usr/bin/time -f "%U %S" -o "$work/time" \
        "$game" --renderer "$renderer" --redraw "$redraw" --seed 3 --data-dir "$data.run" --script "$work/script.txt" "$@" \
        >/dev/null 2>"$work/err" || { echo "the run of '$script' failed: $(tail -n 1 "$work/err")" >&2; }
    tail -n 1 "$work/time" | awk '{ printf "%.3f", $1 + $2 }'
}

# report NAME SHORT LONG DATA-DIR SCRIPT ARGS...
report() {
    name=$1 s=$2 l=$3 data=$4 script=$5
    shift 5
    a=$(cpu_of "$s" "$data" "$script" "$@")
    b=$(cpu_of "$l" "$data" "$script" "$@")
    awk -v n="$name" -v a="$a" -v b="$b" -v s="$s" -v l="$l" 'BEGIN {
        printf "| %-16s | %6.2f %% | %5.2f s in %4.1f s | %5.2f s in %4.1f s |\n", n, (b - a) / (l - s) * 100, a, s, b, l }'
}

start='wait-for startBtn 10'
game_screen="$start
tap-node startBtn
wait-for pauseBtn 10
wait 1.5"
eleven="$game_screen
board 10 10 1 1 2 3 3 1 1 2 3 2 1 1 2 1 2 2 3 3 4 3 1 3 3
wait 0.2
tap-cell 0 0
wait 0.2
tap-cell 0 0
wait-for CompetedMergeView 5
wait 1"

echo "renderer: $renderer, redraw: $redraw"
echo "| screen           | idle     | CPU, short idle     | CPU, long idle      |"
echo "| ---------------- | -------- | ------------------- | ------------------- |"
report launch 0.3 1.2 "$work/new" ''
report guide "$short" "$long" "$work/new" 'wait-for passBtn 10
wait 1'
report home "$short" "$long" "$work/veteran" "$start
wait 1"
report "settings dialog" "$short" "$long" "$work/veteran" "$start
tap-node settingBtn
wait 1"
report "quit dialog" "$short" "$long" "$work/veteran" "$start
key back
wait 1"
report game "$short" "$long" "$work/veteran" "$game_screen"
report "pause dialog" "$short" "$long" "$work/veteran" "$game_screen
tap-node pauseBtn
wait 1"
report "help dialog" "$short" "$long" "$work/veteran" "$game_screen
tap-node helpBtn
wait 1"
report "eleven dialog" "$short" "$long" "$work/veteran" "$eleven"
report "test table" "$short" "$long" "$work/veteran" 'wait 1' --scene PuzzleTest
