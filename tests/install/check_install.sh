#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Checks what an installation holds: the desktop entry, the AppStream file
# and the manual pages pass their validators, `cmake --install` lays out the
# programs, their manual pages, the templates, icons, desktop files, the
# copyright file, the package's changelog in Debian's format and CHANGELOG.md
# (compressed the same way every time), the Debian package made by cpack holds
# the same files with the expected control fields and passes lintian without
# errors or warnings, the README's install line installs it as root without
# sudo, and the program unpacked from the package starts with an empty home
# folder, fills the user's template folder from the shipped templates and
# writes its settings there when it is ended.
#   check_install.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1
build=$2

work=$(mktemp -d /tmp/sorvane-install.XXXXXX)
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

metainfo=io.github.sorvane.Sorvane.metainfo.xml
echo "== validators"
desktop-file-validate "$src/data/sorvane.desktop"
appstreamcli validate --no-net "$src/data/$metainfo"

# Every file an installation holds, relative to the prefix.
sizes=(16 22 24 32 48 64 128 256)
expected=(bin/sorvane bin/sorvane-gen share/man/man1/sorvane.1.gz share/man/man1/sorvane-gen.1.gz
  share/applications/sorvane.desktop "share/metainfo/$metainfo")
for size in "${sizes[@]}"; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/sorvane.png")
done
expected+=(share/icons/hicolor/scalable/apps/sorvane.svg share/doc/sorvane/copyright
  share/doc/sorvane/changelog.gz share/doc/sorvane/CHANGELOG.md.gz
  share/qt6/translations/sorvane_en.qm)
templates=()
for file in "$src"/format/*.txt; do
  templates+=("$(basename "$file")")
  expected+=("share/sorvane/format/$(basename "$file")")
done
((${#templates[@]} > 0)) || fail "no shipped templates in $src/format"
sorted_expected=$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)

# The width and height of a PNG file, from its header.
png_size() {
  local hex
  hex=$(od -An -tx1 -j16 -N8 "$1" | tr -d ' \n')
  echo "$((16#${hex:0:8}))x$((16#${hex:8:8}))"
}

# File, compressed by gzip -9n: no file name, no time stamp, the same bytes
# on every build.
compressed() {
  gzip -9n -c "$1"
}
# Gz is Source compressed by gzip -9n.
check_compressed() {
  local source=$1 gz=$2
  cmp <(compressed "$source") "$gz" || fail "$gz is not $source compressed by gzip -9n"
  cmp "$source" <(gzip -dc "$gz")
}

# Gz is the package's changelog in Debian's format, compressed by gzip -9n:
# one entry for each release of the AppStream file, the newest the version
# being built, on its release date, signed by the package's maintainer.
check_debian_changelog() {
  local gz=$1 text entry releases versions dates
  text="$work/changelog.Debian"
  gzip -dc "$gz" >"$text"
  cmp <(compressed "$text") "$gz" || fail "$gz is not compressed by gzip -9n"
  releases=$(grep -o '<release [^>]*>' "$src/data/$metainfo")
  versions=$(grep -o ' version="[^"]*"' <<<"$releases" | cut -d '"' -f 2)
  dates=$(grep -o ' date="[^"]*"' <<<"$releases" | cut -d '"' -f 2)
  [[ $(dpkg-parsechangelog -l "$text" --all -S Version) == "$versions" ]] ||
    fail "$gz has versions $(dpkg-parsechangelog -l "$text" --all -S Version | tr '\n' ' ')"
  [[ $(head -1 <<<"$versions") == 1.0 ]] || fail "the newest release of $metainfo is not 1.0"
  for ((entry = 0; entry < $(wc -l <<<"$versions"); entry++)); do
    local date
    date=$(sed -n "$((entry + 1))p" <<<"$dates")
    [[ $(dpkg-parsechangelog -l "$text" -o "$entry" -c 1 -S Date) == \
      "$(LC_ALL=C date -u -d "$date" '+%a, %d %b %Y %H:%M:%S +0000')" ]] ||
      fail "$gz: entry $entry is not dated $date: $(dpkg-parsechangelog -l "$text" -o "$entry" -c 1 -S Date)"
  done
  [[ $(dpkg-parsechangelog -l "$text" -S Source) == sorvane ]] || fail "$gz is not sorvane's"
  [[ $(dpkg-parsechangelog -l "$text" -S Maintainer) == "Sorvane developers <sorvane@users.noreply.github.com>" ]] ||
    fail "$gz is signed by $(dpkg-parsechangelog -l "$text" -S Maintainer)"
  grep -qF 'CHANGELOG.md.gz' "$text" || fail "$gz does not point to CHANGELOG.md.gz"
}

# The files under Prefix are exactly the expected ones, with the right content.
check_tree() {
  local prefix=$1 listed
  listed=$(cd "$prefix" && find . -type f -printf '%P\n' | LC_ALL=C sort)
  [[ "$listed" == "$sorted_expected" ]] ||
    fail "files under $prefix differ:"$'\n'"$(diff <(echo "$sorted_expected") <(echo "$listed"))"
  [[ -x "$prefix/bin/sorvane" ]] || fail "$prefix/bin/sorvane is not executable"
  [[ -x "$prefix/bin/sorvane-gen" ]] || fail "$prefix/bin/sorvane-gen is not executable"
  check_compressed "$src/app/sorvane.1" "$prefix/share/man/man1/sorvane.1.gz"
  check_compressed "$src/cli/sorvane-gen.1" "$prefix/share/man/man1/sorvane-gen.1.gz"
  cmp "$src/data/sorvane.desktop" "$prefix/share/applications/sorvane.desktop"
  cmp "$src/data/$metainfo" "$prefix/share/metainfo/$metainfo"
  cmp "$src/data/copyright" "$prefix/share/doc/sorvane/copyright"
  cmp "$build/src/ui/sorvane_en.qm" "$prefix/share/qt6/translations/sorvane_en.qm"
  check_compressed "$src/CHANGELOG.md" "$prefix/share/doc/sorvane/CHANGELOG.md.gz"
  check_debian_changelog "$prefix/share/doc/sorvane/changelog.gz"
  for name in "${templates[@]}"; do
    cmp "$src/format/$name" "$prefix/share/sorvane/format/$name"
  done
  cmp "$src/src/ui/images/sorvane.svg" "$prefix/share/icons/hicolor/scalable/apps/sorvane.svg"
  for size in "${sizes[@]}"; do
    local icon="$prefix/share/icons/hicolor/${size}x${size}/apps/sorvane.png"
    [[ $(png_size "$icon") == "${size}x${size}" ]] || fail "$icon is $(png_size "$icon")"
    cmp "$src/src/ui/images/sorvane$size.png" "$icon"
  done
}

echo "== cmake --install"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
check_tree "$work/prefix"

echo "== manual pages"
# man formats each installed page as a reader gets it; groff's warnings (a
# wrong macro, a bad escape, a line it cannot fill) fail the check.
for page in sorvane sorvane-gen; do
  file="$work/prefix/share/man/man1/$page.1.gz"
  warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$file" 2>&1 >"$work/$page.txt") ||
    fail "man could not format $file: $warnings"
  [[ -z "$warnings" ]] || fail "man warns about $file: $warnings"
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS "SEE ALSO"; do
    grep -q "^$section" "$work/$page.txt" || fail "$page(1) has no $section section"
  done
done
# The window's page names its options, Qt's among them, and its files.
for word in --help --version -platform -style sorvane.ini secret.key \
  '~/.config/sorvane/sorvane.ini' '~/.local/share/sorvane/format/' /usr/share/sorvane/format/ \
  'sorvane-gen(1)'; do
  grep -qF -- "$word" "$work/sorvane.txt" || fail "sorvane(1) does not name $word"
done
grep -q '^FILES' "$work/sorvane.txt" || fail "sorvane(1) has no FILES section"
# The page that sorvane-gen(1) points to is there.
grep -qF 'sorvane(1)' "$work/sorvane-gen.txt" || fail "sorvane-gen(1) does not point to sorvane(1)"

echo "== copyright"
# Debian's machine-readable format: its header, a paragraph for every file,
# the holder and the license; lintian checks the rest of the format.
copyright="$work/prefix/share/doc/sorvane/copyright"
[[ $(head -1 "$copyright") == "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] ||
  fail "$copyright is not in the machine-readable format: $(head -1 "$copyright")"
grep -qx 'Upstream-Name: Sorvane' "$copyright" || fail "$copyright names no Upstream-Name"
grep -qx 'Files: \*' "$copyright" || fail "$copyright has no paragraph for every file"
grep -q '^Copyright: .*Sorvane developers' "$copyright" || fail "$copyright names no copyright holder"
grep -q '^License: ' "$copyright" || fail "$copyright names no license"
# Sorvane is under the Apache License 2.0: the paragraph for every file names
# it, its text is in the sources, and the AppStream file says so.
awk '/^Files: \*$/ {every = 1; next} every && /^License: / {print $2; exit}' "$copyright" |
  grep -qx 'Apache-2.0' || fail "$copyright does not put every file under Apache-2.0"
grep -qF "/usr/share/common-licenses/Apache-2.0" "$copyright" ||
  fail "$copyright does not point to Debian's copy of the license"
cmp "$src/LICENSE" /usr/share/common-licenses/Apache-2.0 || fail "LICENSE is not the Apache License 2.0"
grep -qF '<project_license>Apache-2.0</project_license>' "$src/data/$metainfo" ||
  fail "$metainfo names no project license"

echo "== cpack -G DEB"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" ||
  fail "cpack failed: $(cat "$work/cpack.log")"
debs=("$work"/package/*.deb)
if ((${#debs[@]} != 1)) || [[ ! -f "${debs[0]}" ]]; then
  fail "cpack made no single package: $(cat "$work/cpack.log")"
fi
deb=${debs[0]}
[[ $(basename "$deb") == "sorvane_1.0_$(dpkg --print-architecture).deb" ]] ||
  fail "package file named $(basename "$deb")"

listed=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | LC_ALL=C sort)
[[ "$listed" == "$sorted_expected" ]] ||
  fail "package files differ:"$'\n'"$(diff <(echo "$sorted_expected") <(echo "$listed"))"

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == sorvane ]] || fail "Package: $(field Package)"
[[ $(field Version) == 1.0 ]] || fail "Version: $(field Version)"
[[ $(field Section) == devel ]] || fail "Section: $(field Section)"
[[ -n $(field Maintainer) ]] || fail "no Maintainer"
[[ -n $(field Description) ]] || fail "no Description"
depends=$(field Depends)
for library in libqt6widgets6 libodbc libsodium libicu; do
  [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
recommends=$(field Recommends)
for driver in libsqliteodbc odbc-postgresql odbc-mariadb odbc-mdbtools tdsodbc \
  fonts-ipafont-gothic fonts-inconsolata qt6-translations-l10n; do
  [[ ", $recommends," == *", $driver"[\ ,]* ]] || fail "Recommends lacks $driver: $recommends"
done

echo "== lintian"
# Errors and warnings fail the check; notes are shown.
lintian_status=0
lintian --tag-display-limit 0 --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
  lintian_status=$?
grep -v 'running with root privileges' "$work/lintian.log" || true
((lintian_status == 0)) ||
  fail "lintian found errors or warnings in $(basename "$deb") (status $lintian_status)"
if grep -q '^[EW]: ' "$work/lintian.log"; then
  fail "lintian found errors or warnings in $(basename "$deb")"
fi

echo "== the README's install line"
# The line installs the package through sudo for a user and without it for
# root, also where sudo is not installed. Run as root with apt's --simulate
# (which changes nothing) on a PATH without sudo; a user's run would ask for
# a password, so it is left out.
line=$(grep -E '^    .*apt install \./build-package/sorvane_1\.0_\*\.deb' "$src/README.md" || true)
[[ $(wc -l <<<"$line") == 1 && -n "$line" ]] || fail "README.md has no single install line: $line"
line=${line#    }
if [[ $(id -u) == 0 ]]; then
  # Every program on PATH but sudo.
  mkdir "$work/path"
  IFS=: read -ra folders <<<"$PATH"
  for folder in "${folders[@]}"; do
    for program in "$folder"/*; do
      name=$(basename "$program")
      if [[ -x "$program" && ! -d "$program" && "$name" != sudo && ! -e "$work/path/$name" ]]; then
        ln -s "$program" "$work/path/$name"
      fi
    done
  done
  simulated=${line/apt install /apt install --simulate }
  simulated=${simulated/.\/build-package\/sorvane_1.0_\*.deb/$deb}
  [[ "$simulated" == *"--simulate $deb"* ]] || fail "cannot run the README's line: $line"
  (cd "$work" && PATH="$work/path" bash -c "$simulated") >"$work/apt.log" 2>&1 ||
    fail "the README's install line fails for root without sudo: $simulated"$'\n'"$(cat "$work/apt.log")"
  grep -q '^Inst sorvane ' "$work/apt.log" || fail "apt would not install sorvane: $(cat "$work/apt.log")"
else
  echo "not root: the install line without sudo is not tried"
fi

echo "== the unpacked program"
dpkg-deb -x "$deb" "$work/root"
check_tree "$work/root/usr"
home="$work/home"
mkdir -m 700 "$home" "$work/runtime"
# The home folder decides where settings and templates go; a session also has
# a runtime folder.
env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CONFIG_DIRS -u XDG_DATA_DIRS \
  HOME="$home" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen \
  "$work/root/usr/bin/sorvane" >"$work/stdout" 2>"$work/stderr" &
pid=$!
# The templates are copied while the window is made, after the program has
# taken over the termination signals; then SIGTERM ends it as a log-out does.
user_formats="$home/.local/share/sorvane/format"
until [[ -d "$user_formats" ]] &&
  (($(find "$user_formats" -name '*.txt' | wc -l) == ${#templates[@]})); do
  kill -0 "$pid" 2>/dev/null || fail "the program ended at start: $(cat "$work/stderr")"
  sleep 0.1
done
kill -TERM "$pid"
# A failure message box would keep the program from ending: the test's time
# limit catches that.
status=0
wait "$pid" || status=$?
pid=
[[ $status == 0 ]] || fail "the program ended with status $status: $(cat "$work/stderr")"

for name in "${templates[@]}"; do
  cmp "$src/format/$name" "$user_formats/$name"
done
settings="$home/.config/sorvane/sorvane.ini"
[[ -f "$settings" ]] || fail "no settings file $settings"
[[ $(stat -c %a "$settings") == 600 ]] || fail "$settings has mode $(stat -c %a "$settings")"
grep -q '^\[Form\]' "$settings" || fail "$settings holds no window bounds"
beside=$(find "$work/root/usr/bin" -mindepth 1 ! -name sorvane ! -name sorvane-gen)
[[ -z "$beside" ]] || fail "the program wrote beside itself: $beside"
# Standard error may hold only the offscreen platform's note about a window
# feature it lacks.
unexpected=$(grep -v 'propagateSizeHints' "$work/stderr" || true)
[[ -z "$unexpected" ]] || fail "the program wrote to standard error: $unexpected"
[[ ! -s "$work/stdout" ]] || fail "the program wrote to standard output: $(cat "$work/stdout")"
echo "install checks passed"
