#!/usr/bin/env bash
# Runs one test on a display and a network of its own, so that tests can run
# side by side:
#
# - a network namespace with a loopback of its own, where the site's fixed
#   port (the program is built for http://127.0.0.1:PORT) is free whatever
#   other tests listen on;
# - a mount namespace with a folder of X sockets of its own: the engine's
#   sandboxed web processes, in a network of their own, reach the X server
#   through its socket in /tmp/.X11-unix, whose name an X server in
#   another network that writes no lock file could take;
# - inside both, scripts/with-test-display.sh: Xvfb on a display number no
#   other display uses, openbox and a session bus.
#
# Making the namespaces needs root. Where they are refused, the test runs on
# this machine's network, saying why; such tests share the site's port and
# must run one by one.
#   scripts/run-test.sh COMMAND...
#   scripts/run-test.sh --check    says why not and fails where tests cannot
#                                  each have a network of their own
set -euo pipefail
here=$(dirname "$0")

# What unshare says when it may not make the namespaces; empty when it may.
why_shared() {
  local said
  if said=$(unshare --net --mount true 2>&1) && command -v ip >/dev/null; then
    return
  fi
  echo "${said:-ip (iproute2) is not installed, so a network of its own has no loopback}"
}

case "${1:-}" in
  --check)
    why=$(why_shared)
    if [ -n "$why" ]; then
      echo "$why"
      exit 1
    fi
    exit 0
    ;;
  --inside-namespaces)
    shift
    ip link set lo up
    exec bash "$here/with-test-display.sh" --private-x-sockets "$@"
    ;;
esac

why=$(why_shared)
if [ -z "$why" ]; then
  exec unshare --net --mount bash "$0" --inside-namespaces "$@"
fi
echo "$0: this test shares the machine's network ($why): tests that serve the site must run" \
  "one by one" >&2
exec bash "$here/with-test-display.sh" "$@"
