#!/usr/bin/env bash
# Installs what building the Debian package needs, builds the program for the
# real service and packs it as build-package/zolvat-x-change_VERSION_ARCH.deb.
# Extra arguments are passed to CMake's configure step, as in build-and-run.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh package
cmake -S . -B build-package -DBUILD_TESTING=OFF -DZOLVAT_BUILD_BENCH=OFF "$@"
cmake --build build-package --target package --parallel "$(nproc)"
