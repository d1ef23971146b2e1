#!/usr/bin/env bash
# Builds the program for a loopback origin, the floor and the plain
# two-pane program beside it, then measures them on a display of their own.
# Extra arguments go to measure.py, e.g.
#   bench/run-bench.sh --runs 9
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
build=${ZOLVAT_BENCH_BUILD_DIR:-build-bench}

# The origin is fixed when the program is built: an earlier build's port is
# kept while nothing else listens on it, so a second run rebuilds nothing.
port=""
if [ -f "$build/CMakeCache.txt" ]; then
  port=$(sed -n 's|^ZOLVAT_SITE_ORIGIN:STRING=http://127\.0\.0\.1:\([0-9]*\)$|\1|p' \
    "$build/CMakeCache.txt")
fi
if [ -z "$port" ] || ! python3 -c \
  'import socket, sys; socket.socket().bind(("127.0.0.1", int(sys.argv[1])))' "$port" \
  2>/dev/null; then
  port=$(bash scripts/free-port.sh)
fi

cmake -S . -B "$build" -DBUILD_TESTING=OFF -DZOLVAT_BUILD_BENCH=ON \
  -DZOLVAT_SITE_ORIGIN="http://127.0.0.1:$port" >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target zolvat-x-change zolvat-bench-floor \
  zolvat-bench-two-panes zolvat-bench-main-probe
exec bash scripts/with-test-display.sh python3 bench/measure.py --port "$port" \
  --program "$build/app/zolvat-x-change" --floor "$build/bench/zolvat-bench-floor" \
  --two-panes "$build/bench/zolvat-bench-two-panes" \
  --main-probe "$build/bench/libzolvat-bench-main-probe.so" \
  --pages bench/pages --logs "$build/bench-logs" "$@"
