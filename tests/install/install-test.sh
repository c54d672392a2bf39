#!/usr/bin/env bash
# Installs the build BUILD_DIR into a temporary prefix, moves the prefix (so nothing may depend on where it was
# installed), and checks what a player and a packager get: the layout, the desktop entry and AppStream metadata
# (desktop-file-validate, appstreamcli), the icon sizes, the manual pages, --help, and the installed game run
# headless from another folder through the launch and the tutorial, then again to the home screen.
#   usage: install-test.sh BUILD_DIR [CMAKE]
set -euo pipefail

build=${1:?usage: install-test.sh BUILD_DIR [CMAKE]}
cmake=${2:-cmake}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
check() { local what=$1; shift; "$@" || fail "$what"; }

"$cmake" --install "$build" --prefix "$work/staged" >"$work/install.log" || { cat "$work/install.log" >&2; exit 1; }
mv "$work/staged" "$work/moved"
prefix="$work/moved"
id=org.vantle.puzzle

# ---- the layout --------------------------------------------------------------------------------------------------
for file in bin/vantle-puzzle sbin/vantle-server \
    share/vantle-puzzle/Data/Lang share/vantle-puzzle/Data/GameConfig share/vantle-puzzle/Scene/GameLauncher.json \
    share/applications/$id.desktop share/metainfo/$id.metainfo.xml share/icons/hicolor/scalable/apps/$id.svg \
    share/man/man6/vantle-puzzle.6.gz share/man/man8/vantle-server.8.gz \
    share/doc/vantle-server/vantle-server.sample.json share/vantle-server/android_config.json \
    lib/systemd/system/vantle-server.service lib/sysusers.d/vantle-server.conf; do
  check "installed $file" test -s "$prefix/$file"
done
for size in 48 64 128 256 512; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
  check "icon $size" test "$(identify -format '%wx%h' "$png" 2>&1)" = "${size}x${size}"
done
# Every screenshot the metadata names is installed beside the game.
while read -r name; do
  check "screenshot $name" test -s "$prefix/share/vantle-puzzle/screenshots/$name"
done < <(grep -o 'screenshots/[a-z0-9-]*\.png' "$prefix/share/metainfo/$id.metainfo.xml" | sed 's|screenshots/||')
check "unit: its own user" grep -qx 'User=vantle-server' "$prefix/lib/systemd/system/vantle-server.service"
for option in NoNewPrivileges=yes ProtectSystem=strict ProtectHome=yes PrivateTmp=yes StateDirectory=vantle-server; do
  check "unit: $option" grep -qx "$option" "$prefix/lib/systemd/system/vantle-server.service"
done

# ---- what desktops and software centres read ---------------------------------------------------------------------
check "desktop-file-validate" desktop-file-validate "$prefix/share/applications/$id.desktop"
appstreamcli validate --no-net --pedantic --strict "$prefix/share/metainfo/$id.metainfo.xml" >"$work/appstream.log" 2>&1 ||
  { fail "appstreamcli validate"; cat "$work/appstream.log" >&2; }
for page in man6/vantle-puzzle.6.gz man8/vantle-server.8.gz; do
  rendered=$(MANWIDTH=80 man --warnings -l "$prefix/share/man/$page" 2>"$work/man.err")
  check "man $page renders" grep -q '^NAME' <<<"$rendered"
  check "man $page without warnings" test ! -s "$work/man.err"
done

# ---- the installed game, run from a folder with no resources in it -----------------------------------------------
game="$prefix/bin/vantle-puzzle"
mkdir -p "$work/elsewhere"
cd "$work/elsewhere"
check "--help" bash -c '"$1" --help | grep -q -- "--headless"' _ "$game"

run() {  # NAME SCRIPT: the game headless on the player's data folder; its output to NAME.err
  printf '%b' "$2" >"$work/$1.txt"
  "$game" --headless --seed 7 --data-dir "$work/data" --script "$work/$1.txt" >"$work/$1.err" 2>&1 ||
    { fail "run $1"; cat "$work/$1.err" >&2; }
}
# A new player: the guide (skipped), then the guided first game with its two forced merges and closing texts.
run tutorial "wait-for passBtn 10\ntap-node passBtn\nwait 2\ntap-cell 1 2\nwait 0.3\ntap-cell 1 2\nwait 2.5\n\
tap-cell 0 2\nwait 0.3\ntap-cell 0 2\nwait 12\ndump $work/tutorial.json\n"
check "the tutorial is finished" test "$(jq -r '.tutorial.finished' "$work/tutorial.json" 2>&1)" = true
# The same player starts again: through the launch to the home screen.
run home "wait-for startBtn 10\nwait 0.6\ndump $work/home.json\nscreenshot $work/home.png\n"
check "the home screen" test "$(jq -c '.stack' "$work/home.json" 2>&1)" = '["HomeView"]'
check "the home screen pictured" test "$(identify -format '%wx%h' "$work/home.png" 2>&1)" = 1080x1920
broken=$(grep -E '^\[(warning|error)\].*(resource file cannot be opened|cannot be loaded|cannot load the picture|Lang Asset is null|GameConfig is missing|Load ui asset object failure)' \
  "$work/data/vantle-puzzle.log" || true)
check "no resource missing in the log: $broken" test -z "$broken"

if [ "$failures" -ne 0 ]; then
  echo "install-test: $failures check(s) failed" >&2
  exit 1
fi
echo "install-test: the installed game, its desktop entry, metadata, icons and manual pages are fine"
