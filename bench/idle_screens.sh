#!/bin/sh
# CPU share of the windowed game on each screen left alone, in a real 540 × 960 window on a private X server.
# Each screen is reached by a script as a player reaches it (taps and waits, stepped as fast as frames go), then
# the script's last command, "idle S", hands the window to its own loop for S seconds, as a player leaves it. The
# game logs what that idle time cost: the process's CPU seconds (user + system of every thread, getrusage) and
# what its frames drew; the table shows the share of one core and the frames per second. The launch screen is
# measured within its designed hold, once its loading is done (the first 0.2 s of frames): the count-up of the
# bar to 100 % and the still picture after it.
# The cash and battle screens run against the reference server (the built vantle-server beside the game, started
# on a free loopback port in a folder of this run by tools/local-server.sh and stopped by its PID at the end).
# The simulated ad network's interstitial comes over the settings dialog while it idles, as it does for a player.
# SHOTS=DIR keeps each screen's picture after its idle time (LANG_RUN=CHINESESIMPLIFIED for the Chinese texts).
# Renderer: auto, software or accelerated. ONLY=PATTERN runs only the screens whose row name matches (grep -E),
# WRAP="perf record -g -o FILE" runs the game under that command (the last screen run keeps the file).
#
#   bench/idle_screens.sh build/ci/vantle-puzzle [renderer] [idle-seconds]
set -eu
game=$(realpath "${1:?usage: $0 path/to/vantle-puzzle [auto|software|accelerated] [idle-seconds]}")
renderer=${2:-auto}
redraw=${REDRAW:-changes}  # REDRAW=whole: every frame drawn whole, to compare
seconds=${3:-6}
lang=${LANG_RUN:-ENGLISH}  # LANG_RUN=CHINESESIMPLIFIED: the Chinese texts
[ -n "${SHOTS:-}" ] && mkdir -p "$SHOTS" && SHOTS=$(realpath "$SHOTS")
repo=$(cd "$(dirname "$0")/.." && pwd)
server_bin=$(dirname "$game")/vantle-server
work=$(mktemp -d)
display=:$(( $$ % 400 + 100 ))
Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb=$!
server_dir=$work/server
cleanup() {
    [ -f "$server_dir/server.pid" ] && "$repo/tools/local-server.sh" --dir "$server_dir" stop >/dev/null 2>&1 || true
    kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM
sleep 1

# A player who finished the tutorial (the home screen opens at launch) and a new one (the guide opens).
tutorial='wait-for nextBtn 10
wait 0.6
tap-node nextBtn
wait 0.6
tap-node nextBtn
wait 0.6
tap-node startBtn
wait 2
tap-cell 1 2
wait 0.3
tap-cell 1 2
wait 2.5
tap-cell 0 2
wait 0.3
tap-cell 0 2
wait 11'
printf '%s\n' "$tutorial" > "$work/tutorial.txt"
SDL_AUDIODRIVER=dummy "$game" --headless --seed 7 --data-dir "$work/veteran" --script "$work/tutorial.txt" >/dev/null 2>&1
mkdir -p "$work/new"

# The same player against the reference server (its account made in the tutorial, at the wall clock's pace).
backend=""
# Withdrawals from 10.00 yuan, so the first packet (30.00) opens the withdrawal form.
if [ -x "$server_bin" ] && "$repo/tools/local-server.sh" --dir "$server_dir" --server "$server_bin" setup >/dev/null 2>&1 &&
    sed -i 's|^  "remote_config"|  "redraw": { "threshold": 1000 },\n  "remote_config"|' "$server_dir/vantle-server.json" &&
    "$repo/tools/local-server.sh" --dir "$server_dir" --server "$server_bin" start >/dev/null 2>&1; then
    backend="--backend-root https://127.0.0.1:$(cat "$server_dir/server.port")/ --ca-file $server_dir/certs/ca.pem"
    # shellcheck disable=SC2086
    VANTLE_BACKEND_SETTINGS=$server_dir/backend.json SDL_AUDIODRIVER=dummy "$game" --headless --seed 7 --pace real \
        $backend --data-dir "$work/cash" --script "$work/tutorial.txt" >/dev/null 2>&1
else
    echo "no reference server ($server_bin): the cash and battle screens are left out" >&2
fi

# report NAME DATA-DIR SCRIPT ARGS...: one run, the script then "idle", and the game's own account of the idle.
report() {
    name=$1 data=$2 script=$3
    shift 3
    if [ -n "${ONLY:-}" ] && ! echo "$name" | grep -Eq "$ONLY"; then return 0; fi
    rm -rf "$data.run" && cp -r "$data" "$data.run"
    printf '%s\nidle %s\n' "$script" "$seconds" > "$work/script.txt"
    # SHOTS=DIR: the window's picture after the idle time too, where a part drawn wrong would show.
    [ -n "${SHOTS:-}" ] && echo "screenshot $SHOTS/$(echo "$name" | tr -c 'a-z0-9\n' '_')_$lang.png" >> "$work/script.txt"
    DISPLAY=$display SDL_AUDIODRIVER=dummy VANTLE_BACKEND_SETTINGS=$server_dir/backend.json \
        ${WRAP:-} "$game" --renderer "$renderer" --redraw "$redraw" --seed 3 --lang "$lang" --data-dir "$data.run" \
        --script "$work/script.txt" "$@" >"$work/out" 2>&1 || echo "the run of $name failed: $(tail -n 1 "$work/out")" >&2
    sed -n 's/^\[info\] idle \([0-9.]*\) s: \([0-9.]*\) s of CPU (\([0-9.]*\) %), \([0-9]*\) frames, \([0-9]*\) drawn whole, \([0-9]*\) in parts of \([0-9]*\) rectangles$/\1 \2 \3 \4 \5 \6 \7/p' \
        "$work/out" | tail -n 1 | awk -v n="$name" '{
            per = $6 > 0 ? $7 / $6 : 0
            printf "| %-22s | %6.2f %% | %8.1f | %7.1f | %7.1f | %17.1f |\n", n, $3, $4 / $1, $5 / $1, $6 / $1, per }'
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
# The first merge of a game against the backend offers the free packet.
offer="$game_screen
board 3 3 3 1 2 2 1 2 1 4 1 4 1 2 1 2 1 2 1 4 4 1 4 1 2
wait 0.2
tap-cell 0 0
wait 0.3
tap-cell 0 0
wait-for root/openRedPackageBtn 20
wait 1"
opened="$offer
tap-node openRedPackageBtn
wait-for Panel/okBtn 20
wait 1"
cash="$opened
tap-node okBtn
wait-for Panel/withdrawBtn 20
wait 1"
withdrawal="$cash
tap-node withdrawBtn
wait-for Panel/zfbIF 20
wait 1"
battle="wait-for btnBattle 20
wait 1.5
tap-node btnBattle
wait-for Item0/btnBattle 20
wait 1"

echo "renderer: $renderer, redraw: $redraw, $lang, $seconds s idle a screen; load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "| screen                 | CPU      | frames/s | whole/s | parts/s | rectangles a part |"
echo "| ---------------------- | -------- | -------- | ------- | ------- | ----------------- |"
seconds_was=$seconds
seconds=1.2
report "launch (in its hold)" "$work/new" 'wait 0.2'
seconds=$seconds_was
report guide "$work/new" 'wait-for passBtn 10
wait 1'
report home "$work/veteran" "$start
wait 1"
report "settings dialog" "$work/veteran" "$start
tap-node settingBtn
wait 1"
report "quit dialog" "$work/veteran" "$start
key back
wait 1"
report game "$work/veteran" "$game_screen"
report "pause dialog" "$work/veteran" "$game_screen
tap-node pauseBtn
wait 1"
report "help dialog" "$work/veteran" "$game_screen
tap-node helpBtn
wait 1"
report "eleven dialog" "$work/veteran" "$eleven"
report "game over" "$work/veteran" "$start
tap-node startBtn
wait-for GameOverView 300
wait 4.6" --seed 11 --autoplay --ads offline
report "test table" "$work/veteran" 'wait 1' --scene PuzzleTest
if [ -n "$backend" ]; then
    # shellcheck disable=SC2086
    {
        report "red packet offer" "$work/cash" "$offer" $backend
        report "red packet opened" "$work/cash" "$opened" $backend
        report "cash (balance)" "$work/cash" "$cash" $backend
        report "withdrawal form" "$work/cash" "$withdrawal" $backend
        report "battle main page" "$work/cash" "$battle" $backend
        report "battle history" "$work/cash" "wait-for btnBattle 20
wait 1.5
tap-node btnBattle
wait-for btnHistory 20
wait 1
tap-node btnHistory
wait 1.2" $backend
    }
fi
