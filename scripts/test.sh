#!/usr/bin/env bash
# Installs what the tests need, builds the program for a loopback origin
# served by the tests themselves, checks formatting and clang-tidy, and runs
# every test on a display of its own.
# Extra arguments are passed to CMake's configure step, e.g.
#   scripts/test.sh -DZOLVAT_SANITIZE=ON
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh test
build=${ZOLVAT_TEST_BUILD_DIR:-build-test}
port=$(bash scripts/free-port.sh)
cmake -S . -B "$build" -DBUILD_TESTING=ON -DZOLVAT_SITE_ORIGIN="http://127.0.0.1:$port" "$@"
cmake --build "$build" --parallel "$(nproc)"
bash scripts/check-style.sh "$build"
# The tests share the site's port and the display, so they run one by one.
bash scripts/with-test-display.sh \
  ctest --test-dir "$build" --output-on-failure --timeout 300 --no-tests=error
