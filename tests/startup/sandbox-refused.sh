#!/usr/bin/env bash
# Runs a command as on a system that refuses what the engine's web sandbox
# (bubblewrap) needs, each refusal made by the kernel itself:
#
#   plain-chroot ROOT COMMAND...    in a chroot whose root is a plain folder,
#       as a root made by debootstrap and entered with chroot. The kernel
#       makes no user namespace for a chrooted process, and bubblewrap, run
#       as root, cannot make "/" a slave mount: it is no mount point.
#   mounted-chroot ROOT COMMAND...  the same, but the root is a mount point:
#       user namespaces are still refused, yet bubblewrap run as root needs
#       none and starts.
#   no-user-namespaces COMMAND...   in a user namespace that may make no
#       more of them, as under the sysctl user.max_user_namespaces=0; run as
#       root, bubblewrap needs none and starts.
#
# In a chroot the whole system is seen through bind mounts into ROOT (made
# if need be), in a mount namespace that ends with the command. Every step
# execs the next, so the command keeps this script's process id. Run as root.
set -euo pipefail

mode=$1
shift
case "$mode" in
  plain-chroot | mounted-chroot)
    ZOLVAT_OUTER_MOUNTS=$(readlink /proc/self/ns/mnt)
    export ZOLVAT_OUTER_MOUNTS
    exec unshare --mount --propagation private bash "$0" "enter-$mode" "$@"
    ;;
  enter-plain-chroot | enter-mounted-chroot)
    # The bind mounts below make ROOT the whole system: made anywhere but
    # in the namespace of their own, removing ROOT would remove the system.
    if [ "$(readlink /proc/self/ns/mnt)" = "${ZOLVAT_OUTER_MOUNTS:-}" ] ||
      [ -z "${ZOLVAT_OUTER_MOUNTS:-}" ]; then
      echo "$0: $mode only in the mount namespace that $0 makes" >&2
      exit 2
    fi
    unset ZOLVAT_OUTER_MOUNTS
    root=$1
    shift
    mkdir -p "$root"
    if [ "$mode" = enter-mounted-chroot ]; then
      mount --bind "$root" "$root"
    fi
    for entry in /*; do
      if [ -L "$entry" ]; then
        cp -P "$entry" "$root$entry"
      elif [ -d "$entry" ]; then
        mkdir -p "$root$entry"
        mount --rbind "$entry" "$root$entry"
      fi
    done
    exec chroot "$root" "$@"
    ;;
  no-user-namespaces)
    exec unshare --user --map-root-user \
      bash -c 'echo 0 >/proc/sys/user/max_user_namespaces && exec "$@"' bash "$@"
    ;;
  *)
    echo "usage: $0 plain-chroot|mounted-chroot ROOT COMMAND... | no-user-namespaces COMMAND..." >&2
    exit 2
    ;;
esac
