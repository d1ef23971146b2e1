#!/usr/bin/env bash
# Takes the README's picture of the program: builds it for a loopback origin,
# serves it the demo pages on 127.0.0.1, runs it with a tray on a display of
# its own (scripts/with-test-display.sh) and saves its window, with the frame
# the window manager puts round it, as docs/screenshot.png.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-screenshot
output=docs/screenshot.png

# The part that runs on the test display, with the port the build is for.
take_picture() {
  local port=$1 window
  # Not local: the exit trap reads them after the function has returned.
  work=$(mktemp -d -t zolvat-screenshot-XXXXXX)
  pids=()
  trap 'for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; rm -rf "$work"' EXIT

  python3 -m http.server "$port" --bind 127.0.0.1 --directory tests/data/site \
    >"$work/site.log" 2>&1 &
  pids+=($!)
  trayer --edge bottom --align right --widthtype request --height 32 >/dev/null 2>&1 &
  pids+=($!)
  wait_for "the tray" 10 xdotool search --classname '^trayer$'
  wait_for "the site" 10 bash -c "exec 3<>/dev/tcp/127.0.0.1/$port"

  # A fresh home: no session from earlier runs shows in the pages.
  HOME=$work/home XDG_DATA_HOME=$work/home/.local/share XDG_CACHE_HOME=$work/home/.cache \
    XDG_CONFIG_HOME=$work/home/.config "./$build/app/zolvat-x-change" 2>"$work/program.log" &
  pids+=($!)
  wait_for "the window" 20 xdotool search --name '^Zolvat X change$'
  window=$(xdotool search --name '^Zolvat X change$' | head -n 1)
  for page in "/obm/ " "/obm/1.htm " "/obm/style.css "; do
    wait_for "the page $page" 20 grep -q "\"GET $page" "$work/site.log"
  done
  # The server has answered; give the engine time to lay out and paint.
  sleep 3

  mkdir -p "$(dirname "$output")"
  import -window "$window" -frame "$output"
  echo "screenshot.sh: wrote $output ($(identify -format '%w x %h' "$output"))"
}

# wait_for WHAT SECONDS COMMAND...: runs the command every tenth of a second
# until it succeeds; gives up after the time.
wait_for() {
  local what=$1 seconds=$2
  shift 2
  for _ in $(seq $((seconds * 10))); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "screenshot.sh: gave up waiting for $what after ${seconds}s" >&2
  exit 1
}

if [ "${1:-}" = --on-display ]; then
  take_picture "$2"
  exit
fi

bash scripts/install-deps.sh test
# ImageMagick's import grabs the window from the X server.
dpkg-query -W -f='${Status}' imagemagick 2>/dev/null | grep -q "install ok installed" ||
  apt-get install -y -q --no-install-recommends imagemagick
port=$(bash scripts/free-port.sh)
cmake -S . -B "$build" -DBUILD_TESTING=OFF -DZOLVAT_BUILD_BENCH=OFF \
  -DZOLVAT_SITE_ORIGIN="http://127.0.0.1:$port"
cmake --build "$build" --parallel "$(nproc)"
bash scripts/with-test-display.sh bash "$PWD/scripts/screenshot.sh" --on-display "$port"
