#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Checks script/check-license on a git repository of its own: every tracked
# source file (C++, CMake, shell and Python, and the scripts of script/ and
# .ci/) must name its license in its first five lines; untracked files and
# other tracked files (templates, documents, test data) are not asked.
#   check_license_check.sh CHECK-LICENSE
set -euo pipefail
check=$1

work=$(mktemp -d /tmp/sorvane-license.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

repo="$work/repo"
mkdir -p "$repo"/{src/core,cmake,script,.ci,tests/install,tests/snippets,format,docs}
git -C "$repo" init -q
spdx='SPDX-License-Identifier: Apache-2.0'
# Every kind of source file, with the line as each kind writes it.
printf '// %s\n#include "a.h"\n' "$spdx" >"$repo/src/core/a.cpp"
printf '// %s\n#pragma once\n' "$spdx" >"$repo/src/core/a.h"
printf '# %s\nproject(X)\n' "$spdx" >"$repo/CMakeLists.txt"
printf '# %s\nadd_library(a a.cpp)\n' "$spdx" >"$repo/src/core/CMakeLists.txt"
printf '# %s\nset(A 1)\n' "$spdx" >"$repo/cmake/A.cmake"
printf '#!/usr/bin/env bash\n# %s\ntrue\n' "$spdx" >"$repo/script/run"
printf '#!/usr/bin/env bash\n# %s\nexec script/run\n' "$spdx" >"$repo/.ci/run"
printf '#!/usr/bin/env bash\n# %s\ntrue\n' "$spdx" >"$repo/tests/install/check.sh"
printf '#!/usr/bin/env python3\n# %s\nprint(1)\n' "$spdx" >"$repo/tests/snippets/check.py"
# Files that are not asked: templates, documents, and data in script/.
printf '#TITLE=A\r\nA\r\n' >"$repo/format/a.txt"
printf '# Docs\n' >"$repo/docs/a.md"
printf 'not a script\n' >"$repo/script/words.txt"
git -C "$repo" add -A

run() {
  status=0
  "$check" "$repo" >"$work/stdout" 2>"$work/stderr" || status=$?
}

echo "== every source file names its license"
run
[[ $status == 0 ]] || fail "exit $status: $(cat "$work/stderr")"
# An untracked file is not the repository's.
printf 'int b;\n' >"$repo/src/core/b.cpp"
run
[[ $status == 0 ]] || fail "an untracked file failed the check: $(cat "$work/stderr")"
rm "$repo/src/core/b.cpp"

echo "== each file without it is named, and the check fails"
# The line missing, too far down, or naming another license.
cases=(
  "src/core/a.cpp|#include \"a.h\"\n"
  "src/core/a.h|#pragma once\n\n\n\n\n// $spdx\n"
  "CMakeLists.txt|# SPDX-License-Identifier: MIT\nproject(X)\n"
  "src/core/CMakeLists.txt|add_library(a a.cpp)\n"
  "cmake/A.cmake|set(A 1)\n"
  "script/run|#!/usr/bin/env bash\ntrue\n"
  ".ci/run|#!/usr/bin/env bash\nexec script/run\n"
  "tests/install/check.sh|#!/usr/bin/env bash\ntrue\n"
  "tests/snippets/check.py|print(1)\n"
)
for case in "${cases[@]}"; do
  file=${case%%|*}
  cp "$repo/$file" "$work/saved"
  # shellcheck disable=SC2059
  printf "${case#*|}" >"$repo/$file"
  run
  [[ $status == 1 ]] || fail "$file without the line: exit $status"
  [[ "$(cat "$work/stderr")" == *"$file"* ]] || fail "$file is not named: $(cat "$work/stderr")"
  cp "$work/saved" "$repo/$file"
done
# Two at once are both named.
printf 'int a;\n' >"$repo/src/core/a.cpp"
printf 'set(A 1)\n' >"$repo/cmake/A.cmake"
run
[[ $status == 1 ]] || fail "two files without the line: exit $status"
named=$(grep -c -e 'src/core/a.cpp' -e 'cmake/A.cmake' "$work/stderr" || true)
[[ $named == 2 ]] || fail "not both files named: $(cat "$work/stderr")"
echo "license check checks passed"
