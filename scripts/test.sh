#!/usr/bin/env bash
# Installs what the tests need, builds the program for a loopback origin
# served by the tests themselves, checks formatting and clang-tidy, and runs
# every test, each on a display and a network of its own.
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
# Each test runs on a display and a network of its own (scripts/run-test.sh),
# so they run side by side, one on each core; where a test cannot have a
# network of its own, they share the site's port and run one by one.
if why=$(bash scripts/run-test.sh --check); then
  parallel=$(nproc)
else
  echo "The tests run one by one: a test cannot have a network of its own here ($why)." >&2
  parallel=1
fi
ctest --test-dir "$build" --output-on-failure --timeout 300 --no-tests=error --parallel "$parallel"
