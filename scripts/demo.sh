#!/usr/bin/env bash
# Shows the program working without access to the service: builds it for a
# loopback origin and serves it the pages the tests use, on 127.0.0.1 only.
# Runs on the current desktop (it needs a tray, as the real program does).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh build
command -v python3 >/dev/null || apt-get install -y -q --no-install-recommends python3
port=$(bash scripts/free-port.sh)
cmake -S . -B build-demo -DBUILD_TESTING=OFF -DZOLVAT_BUILD_BENCH=OFF \
  -DZOLVAT_SITE_ORIGIN="http://127.0.0.1:$port"
cmake --build build-demo --parallel "$(nproc)"

python3 -m http.server "$port" --bind 127.0.0.1 --directory tests/data/site >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
./build-demo/app/zolvat-x-change
