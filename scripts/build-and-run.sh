#!/usr/bin/env bash
# Installs what the build needs, builds the program for the real service and
# starts it. Extra arguments are passed to CMake's configure step, e.g.
#   scripts/build-and-run.sh -DZOLVAT_SITE_ORIGIN=https://www.example.org
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh build
cmake -S . -B build -DBUILD_TESTING=OFF "$@"
cmake --build build --parallel "$(nproc)"
exec ./build/app/zolvat-x-change
