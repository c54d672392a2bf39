#!/usr/bin/env bash
# Builds the Debian packages vantle-puzzle (the game) and vantle-server (the reference server as a service) from
# this checkout: an optimised build for the /usr prefix with Debian's own build flags, then cpack.
#   usage: packaging/build-deb.sh [BUILD_DIR]      (default build/package; the .deb files are left there)
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build/package}
"$repo/tools/install-deps.sh"

# Debian's build flags with every hardening option (stack protector, fortified functions, read-only relocations,
# bind now).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags=$(dpkg-buildflags --get CPPFLAGS)
export CFLAGS="$(dpkg-buildflags --get CFLAGS) $cppflags"
export CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $cppflags"
export LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
# Debian keeps games in /usr/games; the game finds its resources as ../share/vantle-puzzle from there too.
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTLE_TESTS=OFF -DVANTLE_BENCH=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games >/dev/null
cmake --build "$build"
(cd "$build" && cpack -G DEB >/dev/null)
ls -1 "$build"/*.deb
