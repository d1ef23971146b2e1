#!/usr/bin/env bash
# `cmake --install` of a build puts the program, its web extension, its
# launcher entry, its icon in the hicolor theme and its metainfo in their
# standard places under the application id, and the desktop's own
# validators accept them.
#   installed-files.sh BUILD_DIR APP_ID EXECUTABLE
set -euo pipefail
build=$1 id=$2 executable=$3

root=$(mktemp -d -t zolvat-install-XXXXXX)
trap 'rm -rf "$root"' EXIT
cmake --install "$build" --prefix "$root/usr" >/dev/null
share=$root/usr/share
entry=$share/applications/$id.desktop

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
key() { sed -n "s/^$1=//p" "$entry"; }

[ -x "$root/usr/bin/$executable" ] || fail "no executable usr/bin/$executable"
[ -f "$share/metainfo/$id.metainfo.xml" ] || fail "no usr/share/metainfo/$id.metainfo.xml"
# The web process extension, which the program will not start without.
[ -n "$(find "$root/usr/lib"* -path "*/$executable/web-extensions/libzolvat-frames.so")" ] ||
  fail "no web extension $executable/web-extensions/libzolvat-frames.so under usr/lib"
if [ -f "$entry" ]; then
  [ "$(key Exec)" = "$executable" ] || fail "Exec= is '$(key Exec)', not $executable"
  [ "$(key Icon)" = "$id" ] || fail "Icon= is '$(key Icon)', not $id"
  desktop-file-validate "$entry" || fail "desktop-file-validate rejects $id.desktop"
else
  fail "no usr/share/applications/$id.desktop"
fi

# Each picture in the folder of its size: the theme trusts the folder name.
for size in 32 48 128; do
  icon=$share/icons/hicolor/${size}x$size/apps/$id.png
  if [ -f "$icon" ]; then
    file -b "$icon" | grep -q "^PNG image data, $size x $size," ||
      fail "$icon is not a $size x $size PNG: $(file -b "$icon")"
  else
    fail "no icon $icon"
  fi
done
svg=$share/icons/hicolor/scalable/apps/$id.svg
if [ -f "$svg" ]; then
  file -b "$svg" | grep -q "SVG" || fail "$svg is not an SVG drawing: $(file -b "$svg")"
else
  fail "no icon $svg"
fi

# The tree as a whole: the metainfo, and the launcher entry it names.
appstreamcli validate-tree --no-net --strict --explain "$root" ||
  fail "appstreamcli rejects the installed metainfo"

if ((failures)); then
  echo "$failures check(s) failed; installed files:" >&2
  (cd "$root" && find . -type f | sort) >&2
  exit 1
fi
echo "installed files of $id: all in place and valid"
