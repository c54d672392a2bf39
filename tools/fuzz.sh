#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer, ASan + UBSan) and runs every fuzz target of fuzz/ for SECONDS each
# (default 60), several at a time, then prints a line per target: executions per second, coverage (edges "cov"
# and features "ft"), corpus size and whether it found a fault.
#
#   tools/fuzz.sh [SECONDS] [TARGET...]
#
# Environment: FUZZ_PARALLEL targets at once (default 6), FUZZ_BUILD_JOBS build jobs (default 4). Each target
# works on its own copy of its seeds in build/fuzz/fuzzing/<target>/corpus, so the committed seeds stay small;
# a fault leaves its input as build/fuzz/fuzzing/<target>/crash-* (or leak-*, timeout-*) and its report in
# build/fuzz/fuzzing/<target>/log. Exit status 1 when any target found a fault.
set -euo pipefail

seconds="${1:-60}"
shift || true
parallel="${FUZZ_PARALLEL:-6}"
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

case "$seconds" in
  ''|*[!0-9]*) echo "fuzz.sh: SECONDS must be a whole number, not '$seconds'" >&2; exit 2 ;;
esac

tools/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target vantle_fuzz_targets -j "${FUZZ_BUILD_JOBS:-4}"

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for seeds in fuzz/corpus/*/; do targets+=("$(basename "$seeds")"); done
fi

work="build/fuzz/fuzzing"
# Options of single targets. ad_callbacks: its headless game keeps state from input to input (timers, loaded units),
# so libFuzzer would suspect a leak after most inputs and scan the whole heap each time (20 inputs a second instead
# of 300); leaks are still looked for when the run ends.
declare -A extra=([ad_callbacks]="-detect_leaks=0")
run_one() {
  local name="$1" dir="$work/$1"
  mkdir -p "$dir/corpus"
  rm -f "$dir"/crash-* "$dir"/leak-* "$dir"/timeout-* "$dir"/oom-*
  cp -n "fuzz/corpus/$name"/* "$dir/corpus/" 2>/dev/null || true
  # Leaks are reported too; a slow input (over 10 s) counts as a fault.
  UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}" \
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    "build/fuzz/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 ${extra[$name]:-} \
      -artifact_prefix="$dir/" "$dir/corpus" >"$dir/log" 2>&1
  echo $? >"$dir/rc"
}

echo "fuzz.sh: ${#targets[@]} targets, ${seconds} s each, ${parallel} at a time"
running=0
for name in "${targets[@]}"; do
  [ -x "build/fuzz/fuzz/fuzz_$name" ] || { echo "fuzz.sh: no target fuzz_$name" >&2; exit 2; }
  run_one "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait || true

status=0
printf '%-18s %6s %9s %7s %7s %7s  %s\n' target seconds exec/s cov ft corpus result
for name in "${targets[@]}"; do
  dir="$work/$name"
  last="$(grep -a -E '^#[0-9]+' "$dir/log" | grep -a 'cov:' | tail -n 1 || true)"
  cov="$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")"
  ft="$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")"
  corp="$(sed -n 's/.* corp: \([0-9]*\).*/\1/p' <<<"$last")"
  execs="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$dir/log" | tail -n 1)"
  result="clean"
  if [ "$(cat "$dir/rc")" != 0 ]; then
    result="FAULT: $(ls "$dir"/crash-* "$dir"/leak-* "$dir"/timeout-* "$dir"/oom-* 2>/dev/null | head -n 1) (see $dir/log)"
    status=1
  fi
  printf '%-18s %6s %9s %7s %7s %7s  %s\n' "$name" "$seconds" "${execs:--}" "${cov:--}" "${ft:--}" "${corp:--}" "$result"
done
exit "$status"
