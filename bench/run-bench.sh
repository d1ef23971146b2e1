#!/usr/bin/env bash
# Builds the program for a loopback origin, the floor and the plain
# two-pane program beside it, then measures them on a display of their own.
# Extra arguments go to measure.py, e.g.
#   bench/run-bench.sh --runs 9
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
build=${ZOLVAT_BENCH_BUILD_DIR:-build-bench}
port=$(bash bench/build-bench.sh "$build" http://127.0.0.1)
exec bash scripts/with-test-display.sh python3 bench/measure.py --port "$port" \
  --program "$build/app/zolvat-x-change" --floor "$build/bench/zolvat-bench-floor" \
  --two-panes "$build/bench/zolvat-bench-two-panes" \
  --main-probe "$build/bench/libzolvat-bench-main-probe.so" \
  --pages bench/pages --logs "$build/bench-logs" "$@"
