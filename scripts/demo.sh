#!/usr/bin/env bash
# Shows the program working without access to the service: builds it for a
# loopback origin and serves it the pages the tests use, on 127.0.0.1 only.
# Runs on the current desktop (it needs a tray, as the real program does).
#
# The demo keeps its own profile (session, cache, settings) and download
# folder under build-demo/profile, never the user's, and one port for its
# site between runs, so that its login and web storage carry over; remove
# build-demo/profile to start afresh. The web server's log is shown here.
# While the program runs, press s to stop the web server (to see how a
# failed load looks) and s again to start it; closing the window ends the
# demo.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh build
command -v python3 >/dev/null || apt-get install -y -q --no-install-recommends python3

build=build-demo
profile=$PWD/$build/profile
port_file=$build/demo-port
mkdir -p "$build"
port=$(cat "$port_file" 2>/dev/null || true)
if [ -z "$port" ] || ! python3 -c "import socket; socket.socket().bind(('127.0.0.1', $port))" 2>/dev/null; then
  [ -n "$port" ] && echo "demo: port $port is taken; the site moves, and its web storage starts empty"
  port=$(bash scripts/free-port.sh)
  echo "$port" >"$port_file"
fi
cmake -S . -B "$build" -DBUILD_TESTING=OFF -DZOLVAT_BUILD_BENCH=OFF \
  -DZOLVAT_SITE_ORIGIN="http://127.0.0.1:$port"
cmake --build "$build" --parallel "$(nproc)"

mkdir -p "$profile/data" "$profile/cache" "$profile/config" "$profile/Downloads"
echo "XDG_DOWNLOAD_DIR=\"$profile/Downloads\"" >"$profile/config/user-dirs.dirs"

server=""
start_server() {
  python3 -m http.server "$port" --bind 127.0.0.1 --directory tests/data/site &
  server=$!
  echo "demo: the web server runs on http://127.0.0.1:$port (its log follows)"
}
stop_server() {
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  server=""
  echo "demo: the web server is stopped; press s to start it again"
}
program=""
cleanup() {
  if [ -n "$server" ]; then stop_server >/dev/null; fi
  if [ -n "$program" ]; then kill "$program" 2>/dev/null || true; fi
}
trap cleanup EXIT

echo "demo: profile (session, cache, settings) in $profile"
echo "demo: downloads go to $profile/Downloads"
start_server
XDG_DATA_HOME=$profile/data XDG_CACHE_HOME=$profile/cache XDG_CONFIG_HOME=$profile/config \
  "./$build/app/zolvat-x-change" &
program=$!
if [ -t 0 ]; then
  echo "demo: press s to stop or start the web server; close the window to end"
  while kill -0 "$program" 2>/dev/null; do
    if read -rsn 1 -t 1 key && [ "$key" = s ]; then
      if [ -n "$server" ]; then stop_server; else start_server; fi
    fi
  done
fi
status=0
wait "$program" || status=$?
program=""
exit "$status"
