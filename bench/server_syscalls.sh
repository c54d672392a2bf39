#!/usr/bin/env bash
# System calls per request of the reference server and of nginx under bench_server_load's load: strace -c -f
# attached to the server's process (every thread), or to nginx's master and workers, for one case of the bench.
#   usage: bench/server_syscalls.sh path/to/bench_server_load [connections=16] [layer=config]
#   layer: config, read (BATTLE_HEART), write (credit), fixed, cipher, nginx
# Counts include the case's set-up (a TLS handshake and an account start, or a first GET, per connection), a few
# dozen calls per connection against thousands of requests. strace slows the traced process several times over,
# so the counts are what to read here, not the times.
set -euo pipefail

bench=${1:?usage: server_syscalls.sh path/to/bench_server_load [connections] [layer]}
connections=${2:-16}
layer=${3:-config}
case $layer in
  fixed) filter="ServerLoad/layer:0/connections:$connections/" ;;
  cipher) filter="ServerLoad/layer:1/connections:$connections/" ;;
  read) filter="ServerLoad/layer:2/connections:$connections/" ;;
  write) filter="ServerLoad/layer:3/connections:$connections/" ;;
  config) filter="ServerLoad/layer:5/connections:$connections/" ;;
  nginx) filter="NginxLoad/connections:$connections/" ;;
  *) echo "server_syscalls: unknown layer $layer" >&2; exit 2 ;;
esac
who=server
[ "$layer" = nginx ] && who=nginx
command -v strace >/dev/null || { echo "server_syscalls: needs strace (apt-get install strace)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
VANTLE_BENCH_ATTACH_S=2 "$bench" --benchmark_filter="$filter" --benchmark_out="$work/result.json" \
  --benchmark_out_format=json >"$work/bench.log" 2>&1 &
bench_pid=$!
pid=""
for _ in $(seq 100); do
  pid=$(sed -n "s/^bench_server_load: $who pid \([0-9]*\)$/\1/p" "$work/bench.log")
  [ -n "$pid" ] && break
  sleep 0.1
done
[ -n "$pid" ] || { cat "$work/bench.log" >&2; exit 1; }
targets=(-p "$pid")
if [ "$who" = nginx ]; then
  for worker in $(cat /proc/"$pid"/task/*/children); do targets+=(-p "$worker"); done
fi
strace -c -f -o "$work/strace.txt" "${targets[@]}" 2>/dev/null &
strace_pid=$!
wait "$bench_pid"
wait "$strace_pid" || true  # ends when what it traces has ended

requests=$(jq '.benchmarks[0].requests' "$work/result.json")
echo "$filter: $requests requests, $connections connections"
awk -v n="$requests" '
  /^-/ || /^%/ || NF < 5 { next }
  $NF == "total" { printf "  %-16s %8.2f per request\n", "all", $4 / n; next }
  { calls = ($5 ~ /^[0-9]+$/ && NF == 6) ? $4 : $4; per[$NF] = calls / n }
  END { for (s in per) if (per[s] >= 0.05) printf "  %-16s %8.2f\n", s, per[s] }
' "$work/strace.txt" | sort -k2 -nr
