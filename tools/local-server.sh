#!/usr/bin/env bash
# The reference server for local play, kept in the player's data folder.
#
#   tools/local-server.sh [--dir DIR] [--server BIN] setup             make what is missing, once
#   tools/local-server.sh [--dir DIR] [--server BIN] start             setup, then serve in the background
#   tools/local-server.sh [--dir DIR] stop                             stop the server that start began
#   tools/local-server.sh [--dir DIR] [--server BIN] run GAME [ARGS]   start, run GAME against it, stop when GAME ends
#
# DIR (mode 0700) defaults to $XDG_DATA_HOME/vantle-puzzle/local-server (~/.local/share/...); BIN to
# build/release/vantle-server. setup makes, when missing: a development CA and server certificate for the loopback
# names (certs/), the server configuration with a cipher KEY and IV of its own (vantle-server.json), the remote
# configuration document, and the game's matching backend settings (backend.json). The server listens on a free
# port of 127.0.0.1; run hands GAME --backend-root, --ca-file and $VANTLE_BACKEND_SETTINGS, and stops the server
# however GAME ends. The cipher texts are never printed.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
dir="${XDG_DATA_HOME:-$HOME/.local/share}/vantle-puzzle/local-server"
server="$repo/build/release/vantle-server"
readonly start_wait_s=30 stop_wait_s=10
readonly config_path=admin/main/VantlePuzzle/android/android_config.json

say() { echo "local-server: $*" >&2; }
die() { say "$*"; exit 1; }
usage() { sed -n '4,7s/^# \{0,1\}//p' "$0" >&2; exit 2; }

while [ $# -gt 0 ]; do
  case $1 in
    --dir) [ $# -ge 2 ] || usage; dir=$2; shift 2 ;;
    --server) [ $# -ge 2 ] || usage; server=$2; shift 2 ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || usage
command=$1
shift
umask 077
dir=$(realpath -m -- "$dir")
config="$dir/vantle-server.json"
pid_file="$dir/server.pid"
port_file="$dir/server.port"
started=""  # the PID of the server this script started, until it is stopped

# ---- setup -----------------------------------------------------------------------------------------------------

certs_usable() {
  local certs="$dir/certs"
  [ -f "$certs/ca.pem" ] && [ -f "$certs/server.pem" ] && [ -f "$certs/server.key" ] || return 1
  # Remade a week before they run out, or when they no longer belong together.
  openssl x509 -checkend 604800 -noout -in "$certs/ca.pem" >/dev/null 2>&1 &&
    openssl x509 -checkend 604800 -noout -in "$certs/server.pem" >/dev/null 2>&1 &&
    openssl verify -CAfile "$certs/ca.pem" "$certs/server.pem" >/dev/null 2>&1
}

write_config() {
  local key iv
  key=$(openssl rand -hex 16)
  iv=$(openssl rand -hex 8)  # 16 characters: the IV is used as text
  cat >"$config.tmp" <<EOF
// The reference server for local play, made by tools/local-server.sh (see server/README.md for every setting).
// Port 0: a free port each start; the game is given the address on its command line.
{
  "listen": { "host": "127.0.0.1", "port": 0 },
  "tls": { "cert": "certs/server.pem", "key": "certs/server.key", "ca": "certs/ca.pem" },
  "cipher": { "KEY": "$key", "IV": "$iv" },
  "database": "vantle-server.db",
  "log": { "file": "vantle-server.log", "requests": true },
  "remote_config": { "file": "android_config.json", "encipher": false }
}
EOF
  mv "$config.tmp" "$config"
}

setup() {
  [ -x "$server" ] || die "no server program at $server (build the target vantle-server)"
  mkdir -p "$dir"
  chmod 700 "$dir"
  # Two at once would make two CAs, or start two servers; the second waits for the first (the lock ends with
  # this script, or when start has recorded its server).
  exec 9>"$dir/.lock"
  flock -w 60 9 || die "another setup of $dir does not finish"
  if ! certs_usable; then
    "$repo/server/make-dev-certs.sh" "$dir/certs" >/dev/null
    say "made a development certificate authority and server certificate in $dir/certs"
  fi
  [ -f "$config" ] || write_config
  [ -f "$dir/android_config.json" ] || cp "$repo/server/android_config.json" "$dir/android_config.json"
  if [ ! -f "$dir/backend.json" ] || [ "$config" -nt "$dir/backend.json" ]; then
    "$server" --config "$config" client-settings >"$dir/backend.json.tmp"
    mv "$dir/backend.json.tmp" "$dir/backend.json"
  fi
}

# ---- the server process ----------------------------------------------------------------------------------------

# True while `pid` runs (a zombie has ended).
alive() {
  local state
  state=$(sed 's/^.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}

# True while `pid` is a live vantle-server of this folder: the one this script started (which may not have
# reached exec yet), or one whose command line names this folder's configuration (a stale pid file may name
# another program by now).
is_our_server() {
  alive "$1" || return 1
  [ "$1" = "$started" ] && return 0
  tr '\0' '\n' <"/proc/$1/cmdline" 2>/dev/null | grep -qxF -- "$config"
}

recorded_pid() { [ -f "$pid_file" ] && cat "$pid_file" || true; }

# True when the server on `port` answers the remote configuration document over verified TLS.
answers() {
  local reply
  reply=$(printf 'GET /%s HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n' "$config_path" |
    timeout 5 openssl s_client -quiet -connect "127.0.0.1:$1" -CAfile "$dir/certs/ca.pem" \
      -verify_return_error -verify_ip 127.0.0.1 2>/dev/null | head -n 1) || true
  [[ $reply == "HTTP/1.1 200"* ]]
}

# Stops the server this script started, if any: on every way out of start and run.
stop_started() { if [ -n "$started" ]; then stop_server; fi; }

start() {
  trap stop_started EXIT
  trap 'exit 129' HUP
  trap 'exit 130' INT
  trap 'exit 143' TERM
  setup
  local pid port="" deadline
  pid=$(recorded_pid)
  if [ -n "$pid" ] && is_our_server "$pid"; then
    die "a local server is already running (PID $pid); stop it with: $0 --dir '$dir' stop"
  fi
  rm -f "$pid_file" "$port_file"
  "$server" --config "$config" serve </dev/null >"$dir/server.out" 2>&1 9>&- &
  pid=$!
  started=$pid
  echo "$pid" >"$pid_file"
  exec 9>&-
  deadline=$((SECONDS + start_wait_s))
  while :; do
    if ! is_our_server "$pid"; then
      tail -n 5 "$dir/server.out" >&2 || true
      die "the server stopped while starting (its output: $dir/server.out)"
    fi
    if [ -z "$port" ]; then
      port=$(sed -n 's|^\[info\] vantle-server listening on https://[^/]*:\([0-9][0-9]*\)/$|\1|p' "$dir/server.out" | tail -n 1)
    fi
    if [ -n "$port" ] && answers "$port"; then break; fi
    if [ "$SECONDS" -ge "$deadline" ]; then
      die "the server did not answer within ${start_wait_s} s (its output: $dir/server.out)"
    fi
    sleep 0.1
  done
  echo "$port" >"$port_file"
  say "serving https://127.0.0.1:$port/ (PID $pid; files in $dir)"
}

# Stops the recorded server by its PID: SIGTERM, then SIGKILL if it has not ended within the wait.
stop_server() {
  local pid deadline
  pid=$(recorded_pid)
  if [ -n "$pid" ] && is_our_server "$pid"; then
    kill -TERM "$pid" 2>/dev/null || true
    deadline=$((SECONDS + stop_wait_s))
    while is_our_server "$pid" && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done
    if is_our_server "$pid"; then
      say "the server (PID $pid) did not stop within ${stop_wait_s} s; killing it"
      kill -KILL "$pid" 2>/dev/null || true
    fi
    wait "$pid" 2>/dev/null || true  # reaps it when it is our child (run)
    say "stopped the server (PID $pid)"
  elif [ "$command" = stop ]; then
    say "no local server was running"
  fi
  rm -f "$pid_file" "$port_file"
  started=""
}

run() {
  [ $# -ge 1 ] || usage
  start  # its traps stay: the server stops however the game ends
  local status=0
  VANTLE_BACKEND_SETTINGS="$dir/backend.json" "$1" --backend-root "https://127.0.0.1:$(cat "$port_file")/" \
    --ca-file "$dir/certs/ca.pem" "${@:2}" || status=$?
  exit "$status"
}

case $command in
  setup) setup ;;
  start) start && trap - EXIT ;;  # it serves on after this script
  stop) stop_server ;;
  run) run "$@" ;;
  *) usage ;;
esac
