#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Checks the window program's arguments, run as a process without a display:
# --help and --version answer on standard output and exit 0 before Qt needs
# a display, a wrong argument is named on standard error with exit 1, Qt's
# own options are let through (with --version, and to a window that starts).
#   check_arguments.sh PROGRAM VERSION SOURCE_DIR
set -euo pipefail
program=$1
version=$2
src=$3

work=$(mktemp -d /tmp/sorvane-app-args.XXXXXX)
pid=
cleanup() {
  if [[ -n "$pid" ]]; then kill -KILL "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# No display of any kind; the platform is the one given or Qt's default.
platform=
run() {
  local -a setting=(-u QT_QPA_PLATFORM)
  [[ -n "$platform" ]] && setting=(QT_QPA_PLATFORM="$platform")
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_SESSION_TYPE "${setting[@]}" \
    "$program" "$@" >"$work/stdout" 2>"$work/stderr" </dev/null || status=$?
}
# The run ended with Status, standard error empty.
expect_answer() {
  local label=$1 wanted=$2
  [[ $status == "$wanted" ]] || fail "$label: exit status $status: $(cat "$work/stderr")"
  [[ ! -s "$work/stderr" ]] || fail "$label: standard error: $(cat "$work/stderr")"
}
# The run was refused: exit 1, nothing on standard output, one line on
# standard error that starts with the program's name, names What and points
# to --help.
expect_refused() {
  local label=$1 what=$2 line
  [[ $status == 1 ]] || fail "$label: exit status $status: $(cat "$work/stderr")"
  [[ ! -s "$work/stdout" ]] || fail "$label: standard output: $(cat "$work/stdout")"
  (($(wc -l <"$work/stderr") == 1)) || fail "$label: standard error: $(cat "$work/stderr")"
  line=$(cat "$work/stderr")
  [[ $line == "sorvane: "* ]] || fail "$label: message $line"
  [[ $line == *"$what"* ]] || fail "$label: message without $what: $line"
  [[ $line == *"sorvane --help"* ]] || fail "$label: message without sorvane --help: $line"
}

for platform in "" offscreen; do
  echo "== QT_QPA_PLATFORM=${platform:-(unset)}"
  run --help
  expect_answer --help 0
  [[ $(head -1 "$work/stdout") == "Usage: sorvane "* ]] || fail "--help: $(cat "$work/stdout")"
  for word in --help --version -platform -style sorvane\(1\); do
    grep -qF -- "$word" "$work/stdout" || fail "--help does not name $word: $(cat "$work/stdout")"
  done

  run --version
  expect_answer --version 0
  [[ $(cat "$work/stdout") == "sorvane $version" ]] || fail "--version: $(cat "$work/stdout")"

  # Qt's options, with one dash or two, values after a space or "=", before
  # or after the program's own.
  run -platform offscreen --style Fusion -stylesheet=/dev/null -reverse --version
  expect_answer "Qt options and --version" 0
  [[ $(cat "$work/stdout") == "sorvane $version" ]] || fail "--version: $(cat "$work/stdout")"
  run --help -qwindowtitle Sorvane -display :99
  expect_answer "--help and Qt options" 0
  [[ $(head -1 "$work/stdout") == "Usage: sorvane "* ]] || fail "--help: $(cat "$work/stdout")"
  # The value of a Qt option is not read as an option.
  run -qwindowtitle --bogus --version
  expect_answer "a value that looks like an option" 0
  [[ $(cat "$work/stdout") == "sorvane $version" ]] || fail "--version: $(cat "$work/stdout")"

  run --bogus
  expect_refused --bogus "--bogus"
  # Refused even beside --help: the error is told, not hidden.
  run --help --bogus
  expect_refused "--help --bogus" "--bogus"
  run -bogus
  expect_refused -bogus "-bogus"
  run shop.db
  expect_refused "a file name" "shop.db"
  run -platform=offscreen
  expect_refused "-platform=" "-platform=offscreen"
  run --version -style
  expect_refused "-style without its value" "-style"
done

# In a Japanese locale the same answers in Japanese: the usage and a refusal.
echo "== LC_ALL=ja_JP.UTF-8"
platform=offscreen
LC_ALL=ja_JP.UTF-8 run --help
expect_answer "Japanese --help" 0
[[ $(head -1 "$work/stdout") == "使い方: sorvane "* ]] || fail "Japanese --help: $(cat "$work/stdout")"
LC_ALL=ja_JP.UTF-8 run --bogus
expect_refused "Japanese --bogus" "オプション --bogus はありません"

# Qt's options reach the window: it starts with them, with an empty home
# folder, from a copy laid out as an installation, and ends on SIGTERM. It
# copies the shipped templates at start, so their arrival tells it is up.
echo "== a window with Qt's options"
mkdir -p "$work/prefix/bin" "$work/prefix/share/sorvane"
cp "$program" "$work/prefix/bin/sorvane"
cp -r "$src/format" "$work/prefix/share/sorvane/format"
home="$work/home"
mkdir -m 700 "$home" "$work/runtime"
env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CONFIG_DIRS -u XDG_DATA_DIRS -u DISPLAY \
  -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$home" XDG_RUNTIME_DIR="$work/runtime" \
  "$work/prefix/bin/sorvane" -platform offscreen -style Fusion --reverse -qwindowtitle Sorvane \
  >"$work/stdout" 2>"$work/stderr" </dev/null &
pid=$!
shipped=$(find "$src/format" -name '*.txt' | wc -l)
user_formats="$home/.local/share/sorvane/format"
until [[ -d "$user_formats" ]] && (($(find "$user_formats" -name '*.txt' | wc -l) == shipped)); do
  kill -0 "$pid" 2>/dev/null || fail "the window ended at start: $(cat "$work/stderr")"
  sleep 0.1
done
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=
[[ $status == 0 ]] || fail "the window ended with status $status: $(cat "$work/stderr")"
unexpected=$(grep -v 'propagateSizeHints' "$work/stderr" || true)
[[ -z "$unexpected" ]] || fail "the window wrote to standard error: $unexpected"
[[ ! -s "$work/stdout" ]] || fail "the window wrote to standard output: $(cat "$work/stdout")"
echo "argument checks passed"
