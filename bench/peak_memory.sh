#!/bin/sh
# Peak resident memory of a whole game: a player who finished the tutorial starts a game that plays itself
# (--autoplay, seed 11) to its game-over screen, headless with every frame drawn in software; the peak resident
# set (getrusage through time(1)) of the game process, and the same for the start alone (the home screen).
#
#   bench/peak_memory.sh build/ci/vantle-puzzle
set -eu
game=${1:?usage: $0 path/to/vantle-puzzle}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

printf 'wait-for nextBtn 10\nwait 0.6\ntap-node nextBtn\nwait 0.6\ntap-node nextBtn\nwait 0.6\ntap-node startBtn\nwait 2\ntap-cell 1 2\nwait 0.3\ntap-cell 1 2\nwait 2.5\ntap-cell 0 2\nwait 0.3\ntap-cell 0 2\nwait 11\n' \
    > "$work/tutorial.txt"
SDL_AUDIODRIVER=dummy "$game" --headless --seed 7 --data-dir "$work/veteran" --script "$work/tutorial.txt" >/dev/null 2>&1

# peak NAME SCRIPT ARGS...: the peak resident set in MB of one headless run.
peak() {
    name=$1
    printf '%s\n' "$2" > "$work/script.txt"
    shift 2
    rm -rf "$work/run" && cp -r "$work/veteran" "$work/run"
    SDL_AUDIODRIVER=dummy /usr/bin/time -f "%M" -o "$work/time" "$game" --headless --data-dir "$work/run" \
        --script "$work/script.txt" "$@" >/dev/null 2>"$work/err" || echo "the $name run failed: $(tail -n 1 "$work/err")" >&2
    tail -n 1 "$work/time" | awk -v n="$name" '{ printf "| %-10s | %6.1f MB |\n", n, $1 / 1024 }'
}

echo "| run        | peak RSS  |"
echo "| ---------- | --------- |"
peak home 'wait-for startBtn 10
wait 1' --seed 11
peak "whole game" 'wait-for startBtn 10
tap-node startBtn
wait-for GameOverView 400
wait 1' --seed 11 --autoplay
