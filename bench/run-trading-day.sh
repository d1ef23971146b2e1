#!/usr/bin/env bash
# What a trading day costs, against an app-mode Chromium and the floor:
# builds what run-bench.sh builds (and, for the network, the program for
# https://localhost:PORT in a folder of its own), then measures on a display
# of its own.
#   bench/run-trading-day.sh live [--rounds 3]
#   bench/run-trading-day.sh soak [--minutes 60]    (or ZOLVAT_SOAK_MINUTES)
#   bench/run-trading-day.sh network [--delays 50,150] [--runs 7]
# Extra arguments go to trading_day.py. Run as root: the network's test
# authority is put in place in a mount namespace.
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:?usage: $0 live|soak|network [options]}
shift
bash scripts/install-deps.sh test
# What a user would run instead: Debian's Chromium, unless one is on PATH or
# named in ZOLVAT_BENCH_CHROMIUM.
if [ -z "${ZOLVAT_BENCH_CHROMIUM:-}" ] && ! command -v chromium >/dev/null; then
  bash scripts/install-deps.sh bench
fi
build=${ZOLVAT_BENCH_BUILD_DIR:-build-bench}
port=$(bash bench/build-bench.sh "$build" http://127.0.0.1)
network=()
if [ "$what" = network ]; then
  tls_build=${ZOLVAT_BENCH_TLS_BUILD_DIR:-build-bench-tls}
  proxy_port=$(bash bench/build-bench.sh "$tls_build" https://localhost)
  network=(--tls-program "$tls_build/app/zolvat-x-change" --proxy-port "$proxy_port")
fi
exec bash scripts/with-test-display.sh python3 bench/trading_day.py "$what" --port "$port" \
  --program "$build/app/zolvat-x-change" --floor "$build/bench/zolvat-bench-floor" \
  --two-panes "$build/bench/zolvat-bench-two-panes" --logs "$build/trading-logs" \
  --fault-probe "$build/bench/zolvat-bench-fault-probe" \
  "${network[@]}" "$@"
