#!/usr/bin/env bash
# Runs a command on a display of its own: Xvfb on a free display number,
# the openbox window manager and a private D-Bus session bus. Everything
# started here is stopped again by its process id when the command ends.
# The tray hosts are started by the tests that use them.
#
# Nothing is left in /tmp: the command and all it starts get a temporary
# folder of their own (TMPDIR), the bus its socket there, and all of it
# goes at the end, with the folders of the processes the tests kill. X
# servers write their lock files to /tmp whatever TMPDIR says; those of
# the X servers the tests start (XWayland) that ended without removing
# them are removed too.
#
# ZOLVAT_TEST_SCREEN gives the screen's size, 1280x1024 unless it says
# otherwise (the tests of the window on other screens set it). CTest runs
# each test through scripts/run-test.sh, which starts this script inside a
# network of the test's own.
#   scripts/with-test-display.sh [--private-x-sockets] COMMAND...
# With --private-x-sockets, run in a mount namespace of its own, the X
# servers' sockets go in a folder of the display's own, mounted over
# /tmp/.X11-unix once its number is taken.
set -euo pipefail
screen=${ZOLVAT_TEST_SCREEN:-1280x1024}
private_x_sockets=false
if [ "${1:-}" = --private-x-sockets ]; then
  private_x_sockets=true
  shift
fi

# Always right in /tmp, also where this script runs inside another's: a
# folder inside ours would make the sockets' paths in it longer than a
# socket's name may be.
workdir=$(mktemp -d /tmp/zolvat-display-XXXXXX)
echo $$ >"$workdir/owner"
mkdir "$workdir/tmp"
touch "$workdir/started"
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  if [ -n "${locked:-}" ]; then
    rm -f "$locked"
  fi
  remove_stale_x_locks
  remove_orphaned_displays
  rm -rf "$workdir"
}
# The folders of displays that tests started after us, whose script was
# killed before it could remove its own.
remove_orphaned_displays() {
  local folder owner
  for folder in /tmp/zolvat-display-*; do
    [ -d "$folder" ] && [ "$folder" != "$workdir" ] && [ "$folder" -nt "$workdir/started" ] ||
      continue
    owner=$(cat "$folder/owner" 2>/dev/null || true)
    if [ -n "$owner" ] && ! kill -0 "$owner" 2>/dev/null; then
      rm -rf "$folder"
    fi
  done
}
# The lock files of X servers that started after us and are gone now, and
# their sockets.
remove_stale_x_locks() {
  local lock pid number socket
  for lock in /tmp/.X*-lock; do
    [ -f "$lock" ] && [ "$lock" -nt "$workdir/started" ] || continue
    pid=$(tr -d ' ' <"$lock" 2>/dev/null || true)
    if [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null; then
      number=${lock#/tmp/.X}
      number=${number%-lock}
      # Xvfb writes no lock of its own: a server of another run may have
      # taken the number since, and its socket is newer than the lock.
      socket="/tmp/.X11-unix/X$number"
      [ "$socket" -nt "$lock" ] || rm -f "$socket"
      rm -f "$lock"
    fi
  done
}
trap cleanup EXIT
export TMPDIR="$workdir/tmp"
# A runtime folder of its own, as a desktop session has: the accessibility
# bus and the engine's sandbox put their sockets there, else in the home
# that all displays share.
mkdir -m 700 "$workdir/runtime"
export XDG_RUNTIME_DIR="$workdir/runtime"

# A display number that no other display uses, in any network namespace:
# where tests run side by side, each in a network namespace of its own, an
# X server finds every number free by its abstract socket, and Xvfb then
# takes :0 in each, sharing what the server names by its number (the
# keymap it compiles, /var/lib/xkb/server-0.xkm). X servers and the
# compositors' XWayland keep off a number whose lock file /tmp/.X<n>-lock
# names a live process; Xvfb, started with -displayfd, writes none, so this
# script takes the lock itself, as an X server does: written apart, then
# linked into place, which fails where a lock is.
take_lock() {
  local number=$1
  [ ! -e "/tmp/.X11-unix/X$number" ] || return 1
  printf '%10d\n' $$ >"$workdir/lock"
  ln "$workdir/lock" "/tmp/.X$number-lock" 2>/dev/null
}

# Starts Xvfb on the display and returns once it takes connections: Xvfb
# writes the number to the pipe then, and the pipe ends when Xvfb does.
start_xvfb() {
  local number=$1 said
  mkfifo "$workdir/ready"
  Xvfb ":$number" -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset \
    3>"$workdir/ready" >"$workdir/xvfb.log" 2>&1 &
  xvfb=$!
  said=$(timeout 20 head -n 1 "$workdir/ready" || true)
  rm -f "$workdir/ready"
  [ "$said" = "$number" ]
}

display_number=
for ((number = 0; number < 1000; number++)); do
  take_lock "$number" || continue
  locked="/tmp/.X$number-lock"
  if $private_x_sockets; then
    mkdir -p -m 1777 /tmp/.X11-unix
    mount -t tmpfs -o mode=1777 x11-sockets /tmp/.X11-unix
    private_x_sockets=false
  fi
  if start_xvfb "$number"; then
    pids+=("$xvfb")
    display_number=$number
    break
  fi
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  rm -f "$locked"
  locked=
  # Another server holds the number's socket (one that writes no lock):
  # the next number. Anything else Xvfb says is a failure.
  grep -q "Cannot establish any listening sockets" "$workdir/xvfb.log" || break
done
if [ -z "$display_number" ]; then
  echo "Xvfb did not start:" >&2
  cat "$workdir/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$display_number"

dbus-daemon --session --nofork --nopidfile --address="unix:dir=$workdir" --print-address=1 \
  >"$workdir/bus" 2>"$workdir/dbus.log" &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$workdir/bus" ] && break
  sleep 0.1
done
if [ ! -s "$workdir/bus" ]; then
  echo "The session bus did not start:" >&2
  cat "$workdir/dbus.log" >&2
  exit 1
fi
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$workdir/bus")
export DBUS_SESSION_BUS_ADDRESS

openbox --sm-disable >"$workdir/openbox.log" 2>&1 &
pids+=($!)
wm_up=false
for _ in $(seq 100); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
    wm_up=true
    break
  fi
  sleep 0.1
done
if ! $wm_up; then
  echo "The window manager (openbox) did not start:" >&2
  cat "$workdir/openbox.log" >&2
  exit 1
fi

echo "test display $DISPLAY, session bus $DBUS_SESSION_BUS_ADDRESS"
"$@"
