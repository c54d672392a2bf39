#!/bin/sh
# Does the windowed game sleep when nothing moves? Runs the engine showcase (--demo) in a real window on a private
# X server twice, for a short and a long time, and reports the game process's CPU time per second of the extra,
# idle, run time (the showcase's intro is over after about three seconds). A loop that spun would use close to a
# whole core; a sleeping one wakes only for events and the host's idle timer.
#
#   bench/idle_window.sh build/ci/vantle-puzzle [short-seconds] [long-seconds]
set -eu
game=${1:?usage: $0 path/to/vantle-puzzle [short-seconds] [long-seconds]}
short=${2:-5}
long=${3:-15}
data=$(mktemp -d)
display=:$(( $$ % 400 + 100 ))
Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$data"' EXIT INT TERM
sleep 1

# CPU seconds (user + system) of one run of the game alone.
cpu_of() {
    DISPLAY=$display SDL_AUDIODRIVER=dummy /usr/bin/time -f "%U %S" -o "$data/time" \
        "$game" --demo --quit-after "$1" --data-dir "$data" >/dev/null 2>&1
    awk '{ printf "%.3f", $1 + $2 }' "$data/time"
}

a=$(cpu_of "$short")
b=$(cpu_of "$long")
awk -v a="$a" -v b="$b" -v s="$short" -v l="$long" 'BEGIN {
    per = (b - a) / (l - s)
    printf "run of %ss: %.2f s CPU; run of %ss: %.2f s CPU\n", s, a, l, b
    printf "idle: %.3f s CPU per second (%.1f%% of one core)\n", per, per * 100
}'
