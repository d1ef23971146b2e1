#!/usr/bin/env bash
# Installs what building the Debian package needs, builds the program for the
# real service and packs it as build-package/zolvat-x-change_VERSION_ARCH.deb.
# Extra arguments are passed to CMake's configure step, as in build-and-run.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh build
# dpkg-shlibdeps (dpkg-dev) and file work out the package's dependencies.
for package in dpkg-dev file; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    apt-get install -y -q --no-install-recommends "$package"
done
cmake -S . -B build-package -DBUILD_TESTING=OFF -DZOLVAT_BUILD_BENCH=OFF "$@"
cmake --build build-package --target package --parallel "$(nproc)"
