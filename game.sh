#!/usr/bin/env bash
# Builds the game and runs it; any arguments go to the game (see --help).
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
exec ./build/release/vantle-puzzle "$@"
