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

# One awk over every source file: for each folder of the layers, in the
# order above, its files' includes; then the folders of sources that have
# no place in the layers. Its messages are the check's report.
files=$(find platform -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
folders=$(find platform -type f \( -name '*.h' -o -name '*.cpp' \) -printf '%h\n' | sort -u)
layer_list=$(
  IFS=';'
  echo "${layers[*]}"
)
awk -v layer_list="$layer_list" -v folders="$folders" -v window_headers="$window_headers" \
  -v script="$0" '
  function report(file, target, folder) {
    print file ": includes " target ", which " folder " may not use" > "/dev/stderr"
    failures++
  }
  function folder_of(path) {
    sub(/\/[^\/]*$/, "", path)
    return path
  }
  function check_file(file, folder, line, target, target_folder) {
    while ((getline line < file) > 0) {
      if (line !~ /^#include "/) {
        continue
      }
      target = line
      if (match(line, /^#include "[^"]+"/)) {
        target = substr(line, 11, RLENGTH - 11)
      }
      if (target ~ /^platform\//) {
        target_folder = folder_of(target)
        if (!((folder, target_folder) in permitted)) {
          report(file, target, folder)
        }
      } else if (line ~ window_headers) {
        report(file, target, folder)
      }
    }
    close(file)
  }
  BEGIN {
    count = split(layer_list, entries, ";")
    for (i = 1; i <= count; i++) {
      colon = index(entries[i], ":")
      folder = substr(entries[i], 1, colon - 1)
      order[i] = folder
      known[folder] = 1
      permitted[folder, folder] = 1
      allowed_count = split(substr(entries[i], colon + 1), allowed)
      for (j = 1; j <= allowed_count; j++) {
        permitted[folder, allowed[j]] = 1
      }
    }
  }
  { files_of[folder_of($0)] = files_of[folder_of($0)] "\n" $0 }
  END {
    for (i = 1; i <= count; i++) {
      listed = split(files_of[order[i]], in_folder, "\n")
      for (j = 2; j <= listed; j++) {
        check_file(in_folder[j], order[i])
      }
    }
    # A new folder must take its place above before its files are checked.
    listed = split(folders, all_folders, "\n")
    for (i = 1; i <= listed; i++) {
      if (all_folders[i] != "" && !(all_folders[i] in known)) {
        print all_folders[i] ": a folder of sources with no place in the layers of " script \
          > "/dev/stderr"
        failures++
      }
    }
    if (failures) {
      print "The layer check found " failures " include(s) against the layers above." \
        > "/dev/stderr"
      exit 1
    }
    print "Layers: every include points down."
  }' <<<"$files"
