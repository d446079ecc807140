#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Checks script/package into a fresh build folder: it prints the path of the
# package it made there, and its Release build holds only what ships: the two
# programs, no tests and no benchmarks.
#   check_package_script.sh SOURCE_DIR
set -euo pipefail
src=$1

work=$(mktemp -d /tmp/sorvane-package-script.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

build="$work/build"
"$src/script/package" "$build" >"$work/stdout" 2>"$work/stderr" ||
  fail "script/package failed: $(tail -50 "$work/stderr")"
deb=$(tail -1 "$work/stdout")
[[ "$deb" == "$(realpath "$build")/sorvane_1.0_$(dpkg --print-architecture).deb" ]] ||
  fail "script/package printed $deb"
[[ -f "$deb" ]] || fail "no package $deb"
[[ $(dpkg-deb -f "$deb" Package) == sorvane ]] || fail "$deb is not the sorvane package"

cache="$build/CMakeCache.txt"
for setting in CMAKE_BUILD_TYPE:STRING=Release SORVANE_BUILD_TESTS:BOOL=OFF \
  SORVANE_BUILD_BENCHMARKS:BOOL=OFF; do
  grep -qxF "$setting" "$cache" || fail "the package build lacks $setting"
done
# No test is known to ctest, and no test or benchmark folder was made.
[[ ! -e "$build/CTestTestfile.cmake" ]] || fail "the package build configured tests"
[[ ! -e "$build/tests" && ! -e "$build/bench" ]] || fail "the package build has tests or benchmarks"
# The only programs built are the two that ship (cpack's staging copies aside).
programs=$(cd "$build" && find . -path ./_CPack_Packages -prune -o -path '*/CMakeFiles' -prune -o \
  -type f -executable -print | while read -r file; do
  if [[ $(head -c 4 "$file") == $'\x7fELF' ]]; then echo "${file#./}"; fi
done | LC_ALL=C sort)
[[ "$programs" == $'sorvane\nsorvane-gen' ]] || fail "the package build made these programs: $programs"
echo "script/package built only what ships"
