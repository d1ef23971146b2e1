#!/usr/bin/env bash
# Builds the program for an origin of the benchmark's, with the floor, the
# plain two-pane program and the page-fault probe beside it, and prints the
# origin's port.
#   bench/build-bench.sh BUILD-FOLDER http://127.0.0.1|https://localhost
# The origin is fixed when the program is built: an earlier build's port is
# kept while nothing else listens on it, so a second run rebuilds nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
base=$2

port=""
if [ -f "$build/CMakeCache.txt" ]; then
  port=$(sed -n "s|^ZOLVAT_SITE_ORIGIN:STRING=${base//./\\.}:\\([0-9]*\\)$|\\1|p" \
    "$build/CMakeCache.txt")
fi
if [ -z "$port" ] || ! python3 -c \
  'import socket, sys; socket.socket().bind(("127.0.0.1", int(sys.argv[1])))' "$port" \
  2>/dev/null; then
  port=$(bash scripts/free-port.sh)
fi

cmake -S . -B "$build" -DBUILD_TESTING=OFF -DZOLVAT_BUILD_BENCH=ON \
  -DZOLVAT_SITE_ORIGIN="$base:$port" >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target zolvat-x-change zolvat-bench-floor \
  zolvat-bench-two-panes zolvat-bench-main-probe zolvat-bench-fault-probe >&2
echo "$port"
