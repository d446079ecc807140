#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The committed pictures are what the picture drawer draws: draws them into a
# temporary folder and compares each file with the one in the images folder.
#   check_draw_images.sh DRAW-IMAGES-PROGRAM IMAGES-FOLDER
set -euo pipefail
program=$1
images=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
QT_QPA_PLATFORM=offscreen "$program" "$out"
status=0
for drawn in "$out"/*; do
  name=$(basename "$drawn")
  if ! cmp -s "$drawn" "$images/$name"; then
    echo "$name: the drawer draws another picture than the committed one" >&2
    status=1
  fi
done
for committed in "$images"/*.png "$images"/*.svg; do
  name=$(basename "$committed")
  [[ -e "$out/$name" ]] || { echo "$name: committed, but not drawn by the drawer" >&2; status=1; }
done
exit $status
