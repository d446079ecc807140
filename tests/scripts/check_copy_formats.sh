#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Checks the build's copy of the shipped formats (cmake/SorvaneCopyFormats.cmake,
# run as the sorvane_formats target runs it) on folders of its own: a fresh
# folder gets every shipped file; a file the user changed stays, and each run
# says once that it kept it; a copy nobody touched follows the shipped file
# when that changes; the user's own files stay; a deleted file comes back; a
# folder that an older build filled (no record yet) is taken over.
#   check_copy_formats.sh SCRIPT
set -euo pipefail
script=$1

work=$(mktemp -d /tmp/sorvane-copy-formats.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

src="$work/source/format"
dst="$work/build/format"
record="$work/build/shipped-formats.sha256"
mkdir -p "$src"
printf '#TITLE=A\r\nshipped a\r\n' >"$src/a.txt"
printf '#TITLE=B\r\nshipped b\r\n' >"$src/b.txt"
printf '#TITLE=C\r\nshipped c\r\n' >"$src/c.txt"

# One build's copy: its messages in $work/messages.
copy() {
  cmake -DSOURCE_DIR="$src" -DFORMAT_DIR="$dst" -DRECORD="$record" -P "$script" \
    >"$work/messages" 2>&1 || fail "the copy failed: $(cat "$work/messages")"
}
same() {
  cmp -s "$1" "$2" || fail "$2 is not $1: $(cat "$2")"
}
# The messages of the last copy are exactly the given lines (none when none).
messages_are() {
  local expected
  expected=$(printf '%s\n' "$@")
  [[ $# -gt 0 ]] || expected=
  [[ "$(cat "$work/messages")" == "$expected" ]] ||
    fail "the copy said:"$'\n'"$(cat "$work/messages")"$'\n'"instead of:"$'\n'"$expected"
}
kept() {
  echo "Kept $dst/$1: it was changed after the build copied it; the shipped file is $src/$1"
}

echo "== a fresh folder"
copy
messages_are
for name in a b c; do same "$src/$name.txt" "$dst/$name.txt"; done
[[ -f "$record" ]] || fail "no record of the copy in $record"

echo "== the user's edit stays, said once a run"
printf '# mine\r\n' >>"$dst/a.txt"
cp "$dst/a.txt" "$work/edited"
copy
same "$work/edited" "$dst/a.txt"
messages_are "$(kept a.txt)"
copy
same "$work/edited" "$dst/a.txt"
messages_are "$(kept a.txt)"

echo "== an untouched copy follows the shipped file; an edited one stays"
printf '#TITLE=B\r\nshipped b, second version\r\n' >"$src/b.txt"
printf '#TITLE=A\r\nshipped a, second version\r\n' >"$src/a.txt"
copy
same "$src/b.txt" "$dst/b.txt"
same "$work/edited" "$dst/a.txt"
messages_are "$(kept a.txt)"

echo "== the user's own file stays"
printf '#TITLE=Mine\r\nmine\r\n' >"$dst/mine.txt"
cp "$dst/mine.txt" "$work/mine"
copy
same "$work/mine" "$dst/mine.txt"
messages_are "$(kept a.txt)"

echo "== a deleted file comes back, an edit undone follows the shipped file again"
rm "$dst/c.txt"
cp "$src/a.txt" "$dst/a.txt"
copy
same "$src/c.txt" "$dst/c.txt"
messages_are
printf '#TITLE=A\r\nshipped a, third version\r\n' >"$src/a.txt"
copy
same "$src/a.txt" "$dst/a.txt"
messages_are

echo "== a folder filled by an older build, without a record"
rm "$record"
printf '# mine\r\n' >>"$dst/b.txt"
cp "$dst/b.txt" "$work/edited"
copy
same "$work/edited" "$dst/b.txt"
messages_are "$(kept b.txt)"
printf '#TITLE=C\r\nshipped c, second version\r\n' >"$src/c.txt"
copy
same "$src/c.txt" "$dst/c.txt"
same "$work/edited" "$dst/b.txt"
messages_are "$(kept b.txt)"
same "$work/mine" "$dst/mine.txt"
echo "format copy checks passed"
