#!/usr/bin/env bash
# Refreshes the AppStream screenshots from the pictures the e2e runs take (BUILD_DIR/tests/e2e/e2e-screenshots/,
# left there by ctest -R 'FirstRun|FullGame'), at half size.
#   usage: packaging/screenshots/refresh.sh [BUILD_DIR]      (default build/ci)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
shots=${1:-$here/../../build/ci}/tests/e2e/e2e-screenshots
# installed name  e2e picture
while read -r name picture; do
  convert "$shots/$picture" -resize 540x960 -strip "$here/$name"
done <<'LIST'
home.png home.png
game.png played.png
eleven.png eleven.png
game-over.png gameover_record.png
LIST
