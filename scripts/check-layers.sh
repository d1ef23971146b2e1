#!/usr/bin/env bash
# Fails when a source file includes a header of a layer it may not use: one
# above its own, or a sibling it does not build on. The layers, and which
# others each may include, are written here once, from the bottom up; the
# links of each folder's CMake library follow the same order.
#   scripts/check-layers.sh [ROOT]    (ROOT: the source tree, by default this one)
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

# A folder, then the folders its files may include besides its own.
layers=(
  "platform/glib:"
  "platform/base: platform/glib"
  "platform/form: platform/base platform/glib"
  "platform/desktop: platform/base platform/glib"
  "platform/tray: platform/desktop platform/base platform/glib"
  "platform/downloads: platform/desktop platform/base platform/glib"
  "platform/browser/engine: platform/base platform/glib"
  "platform/browser/site: platform/desktop platform/base platform/glib"
  "platform/browser/dialogs: platform/browser/site platform/desktop platform/base platform/glib"
  "platform/browser/notifications: platform/browser/site platform/desktop platform/base platform/glib"
  "platform/browser/capture: platform/browser/site platform/desktop platform/base platform/glib"
  "platform/browser/view: platform/browser/capture platform/browser/notifications
     platform/browser/dialogs platform/browser/site platform/browser/engine platform/desktop
     platform/base platform/glib"
  "platform/browser/commands: platform/browser/dialogs platform/browser/site platform/base
     platform/glib"
  "platform/browser/session: platform/browser/view platform/browser/capture
     platform/browser/notifications platform/browser/site platform/browser/engine
     platform/downloads platform/desktop platform/base platform/glib"
  "platform/browser/panes: platform/browser/commands platform/browser/view platform/browser/capture
     platform/browser/notifications platform/browser/dialogs platform/browser/site
     platform/desktop platform/base platform/glib"
  # The web process extension: a module of its own, loaded into the
  # engine's web processes; it shares the site rule and nothing else.
  "platform/frames: platform/browser/site platform/base platform/glib"
)
# The window may use every folder of platform/, and the entry the window
# too; the window's own headers are included by bare name (ProgramInfo.h,
# Unit1.h), which nothing in platform/ may do.
window_headers='"(Unit1|ProgramInfo)\.h"'

failures=0
report() {
  echo "$1: includes $2, which $3 may not use" >&2
  failures=$((failures + 1))
}

check_folder() {
  local folder=$1 allowed=$2 file line target
  while IFS= read -r file; do
    while IFS= read -r line; do
      target=$(sed -E 's/^#include "([^"]+)".*/\1/' <<<"$line")
      if [[ $target == platform/* ]]; then
        local target_folder=${target%/*} ok=false
        for permitted in "$folder" $allowed; do
          [[ $target_folder == "$permitted" ]] && ok=true
        done
        $ok || report "$file" "$target" "$folder"
      elif [[ $line =~ $window_headers ]]; then
        report "$file" "$target" "$folder"
      fi
    done < <(grep -E '^#include "' "$file" || true)
  done < <(find "$folder" -maxdepth 1 -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
}

known_folders=()
for entry in "${layers[@]}"; do
  folder=${entry%%:*}
  known_folders+=("$folder")
  check_folder "$folder" "${entry#*:}"
done

# A new folder must take its place above before its files are checked.
while IFS= read -r folder; do
  if ! printf '%s\n' "${known_folders[@]}" | grep -qx "$folder"; then
    echo "$folder: a folder of sources with no place in the layers of $0" >&2
    failures=$((failures + 1))
  fi
done < <(find platform -type f \( -name '*.h' -o -name '*.cpp' \) -printf '%h\n' | sort -u)

if ((failures)); then
  echo "The layer check found ${failures} include(s) against the layers above." >&2
  exit 1
fi
echo "Layers: every include points down."
