#!/usr/bin/env bash
# The layer check passes on the tree as it is, and fails, naming the file,
# on each include planted against the layers in a copy of it.
#   tests/layers/layer-check.sh SOURCE_DIR
set -euo pipefail
source_dir=${1:?usage: $0 SOURCE_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

copy() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree"
  cp -r "$source_dir/platform" "$work/tree/"
}

copy
bash "$source_dir/scripts/check-layers.sh" "$work/tree" >/dev/null ||
  { echo "FAIL: the check refuses the tree as it is" >&2; exit 1; }

# The file, the include planted in it, and what the check must name (the
# file, unless said).
cases=(
  "platform/base/Warning.h|#include \"platform/browser/panes/TCppWebBrowser.h\""
  "platform/form/TForm.cpp|#include \"platform/tray/TTrayIcon.h\""
  "platform/browser/site/Site.cpp|#include \"platform/browser/dialogs/PageDialogs.h\""
  "platform/browser/view/ViewPolicy.cpp|#include \"platform/browser/session/WebSession.h\""
  "platform/downloads/Download.cpp|#include \"Unit1.h\""
  "platform/browser/new/Thing.h|#include \"platform/base/Warning.h\"|platform/browser/new: a folder"
)
failed=0
for entry in "${cases[@]}"; do
  IFS='|' read -r file include named <<<"$entry"
  named=${named:-$file}
  copy
  mkdir -p "$work/tree/$(dirname "$file")"
  echo "$include" >>"$work/tree/$file"
  if output=$(bash "$source_dir/scripts/check-layers.sh" "$work/tree" 2>&1); then
    echo "FAIL: $file with $include passed the check" >&2
    failed=1
  elif ! grep -qF "$named" <<<"$output"; then
    echo "FAIL: $file with $include failed without naming $named:" >&2
    echo "$output" >&2
    failed=1
  fi
done
exit $failed
