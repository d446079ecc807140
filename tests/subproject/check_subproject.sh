#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Configures OUTER-DIR, a project that adds Sorvane with add_subdirectory,
# with Sorvane's tests and benchmarks on, builds its program linked with
# sorvane_core and runs it on the shipped templates.
#   check_subproject.sh SORVANE-DIR OUTER-DIR [BUILD-TYPE]
set -euo pipefail
sorvane=$1
outer=$2
type=${3:-RelWithDebInfo}

work=$(mktemp -d /tmp/sorvane-subproject.XXXXXX)
trap 'rm -rf "$work"' EXIT

cmake -S "$outer" -B "$work" -DSORVANE_DIR="$sorvane" -DCMAKE_BUILD_TYPE="$type" \
  -DSORVANE_BUILD_TESTS=ON -DSORVANE_BUILD_BENCHMARKS=ON >"$work/configure.log" ||
  { cat "$work/configure.log"; exit 1; }
cmake --build "$work" --target host_program -j"$(nproc)" >"$work/build.log" 2>&1 ||
  { tail -50 "$work/build.log"; exit 1; }
output=$("$work/host_program" "$sorvane/format/")
echo "$output" | head -5
grep -q 'customers' <<<"$output" || { echo "FAILED: no expansion for the table"; exit 1; }
echo "the outer project configured, built and ran its program on sorvane_core"
