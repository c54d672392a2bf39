#!/usr/bin/env bash
# Contact sheets of the generated pictures, to look at the art by eye: one sheet per folder of res/, every
# picture fitted into a labelled tile on the board's plum (so white and see-through art stays visible).
#   tools/preview/contact_sheet.sh build/dev/res /tmp/sheets
set -euo pipefail
res=${1:?resource folder}
out=${2:?output folder}
mkdir -p "$out"
for folder in Textures UI; do
  mapfile -t files < <(find "$res/$folder" -name '*.png' | sort -V)
  [ ${#files[@]} -eq 0 ] && continue
  /usr/bin/montage -label '%t' -font DejaVu-Sans -pointsize 14 -fill white \
    -background '#4A2C63' -geometry '200x200>+8+8' -tile 8x "${files[@]}" "$out/$folder.png"
  echo "$out/$folder.png"
done
