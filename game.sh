#!/usr/bin/env bash
# Builds the game and runs it; any arguments go to the game (see --help).
# With --local-server the game plays against the reference server on this machine: tools/local-server.sh sets it
# up once in the player's data folder, starts it on loopback for this run and stops it when the game ends.
set -euo pipefail
cd "$(dirname "$0")"
local_server=false
args=()
for arg in "$@"; do
  if [ "$arg" = --local-server ]; then local_server=true; else args+=("$arg"); fi
done
./tools/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"  # the game and vantle-server
if $local_server; then
  exec ./tools/local-server.sh --server build/release/vantle-server run ./build/release/vantle-puzzle "${args[@]}"
fi
exec ./build/release/vantle-puzzle "${args[@]}"
