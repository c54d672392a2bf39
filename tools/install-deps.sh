#!/usr/bin/env bash
# The one list of Debian packages the project needs to build, run and test.
# Installs only what is missing; quiet and quick when everything is there.
set -euo pipefail

packages=(
  # toolchain (clang and libclang-rt-14-dev: the fuzz preset, libFuzzer and the sanitizers for clang 14)
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev lld ccache
  # engine
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libfontconfig-dev
  fonts-wqy-microhei fonts-dejavu-core
  # game data and protocol
  zlib1g-dev libprotobuf-dev protobuf-compiler libssl-dev libcurl4-openssl-dev
  nlohmann-json3-dev libpugixml-dev
  # reference server
  libcpp-httplib-dev libboost-dev libboost-system-dev libsqlite3-dev sqlite3 openssl
  # its PostgreSQL storage, and the server and load balancer its tests run on loopback
  libpq-dev postgresql haproxy
  # art and sounds at build time (sounds compressed to Ogg Vorbis by oggenc)
  librsvg2-dev libcairo2-dev vorbis-tools
  # tests and benchmarks (nginx: the static-file server the load benchmark runs beside the reference server, on a
  # configuration of its own; strace: the benchmark's system call counts)
  googletest libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth imagemagick jq nginx strace
  # the installed layout's checks (desktop entry, AppStream metadata, manual pages)
  desktop-file-utils appstream man-db
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}" >&2
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || { echo "install-deps: missing packages (${missing[*]}) and no sudo; install them as root" >&2; exit 1; }
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq >/dev/null
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
