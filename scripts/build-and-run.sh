#!/usr/bin/env bash
# Builds the program for the real service and starts it, in the user's
# desktop session. Run as root, it installs what the build needs and stops
# there: a web browser should not run as root, and a build folder of root's
# would keep the user from building again. Extra arguments are passed to
# CMake's configure step, e.g.
#   scripts/build-and-run.sh -DZOLVAT_SITE_ORIGIN=https://www.example.org
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh build
if [ "$(id -u)" -eq 0 ]; then
  echo "The packages the build needs are installed. Now, as yourself in your desktop"
  echo "session (not as root: the browser should not run as root), run:"
  echo "  bash scripts/build-and-run.sh"
  exit 0
fi
cmake -S . -B build -DBUILD_TESTING=OFF "$@"
cmake --build build --parallel "$(nproc)"
exec ./build/app/zolvat-x-change
