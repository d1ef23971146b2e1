#!/usr/bin/env bash
# Fails on any formatting difference from the committed .clang-format, on
# any include against the layers (scripts/check-layers.sh) and on any
# clang-tidy finding (the committed .clang-tidy) in the program's own
# sources. Needs a configured build folder for the compile commands:
#   scripts/check-style.sh BUILD
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: $0 BUILD}

mapfile -t sources < <(git ls-files '*.h' '*.cpp')
if ! clang-format --dry-run -Werror "${sources[@]}"; then
  echo "Formatting differs from .clang-format: run clang-format -i on the files above." >&2
  exit 1
fi

bash scripts/check-layers.sh

# run-clang-tidy takes regular expressions of the files to check.
if ! run-clang-tidy -p "$build" -quiet -j "$(nproc)" \
  "$(pwd)/(platform|ui|app)/" >"$build/clang-tidy.log" 2>&1; then
  grep -E "(warning|error):" "$build/clang-tidy.log" | sort -u >&2 || cat "$build/clang-tidy.log" >&2
  echo "clang-tidy found the problems above in the program's sources." >&2
  exit 1
fi
echo "Formatting and clang-tidy: no findings."
