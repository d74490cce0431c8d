#!/bin/sh
# Runs a command on a private desktop: its own X display (Xvfb), its own D-Bus session
# and an unlocked keyring kept in a scratch folder, so tests touch neither the user's
# session nor their keychain, and no credential survives from one run to the next.
set -e
export NO_AT_BRIDGE=1
export GTK_A11Y=none
export GTK_USE_PORTAL=0
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vebo-desktop-XXXXXX")
# The desktop's document portal may still hold its file system on the cache folder's doc/ as the
# session ends: let go of it lazily, and never let the clean-up change the tests' verdict.
cleanup() {
  for mount in "$scratch"/cache/doc; do
    mountpoint -q "$mount" 2>/dev/null && { fusermount3 -uz "$mount" || fusermount -uz "$mount"; } 2>/dev/null
  done
  rm -rf "$scratch" 2>/dev/null || true
}
trap cleanup EXIT INT TERM
mkdir -p "$scratch/data" "$scratch/cache" "$scratch/tmp"
export XDG_DATA_HOME="$scratch/data"
export XDG_CACHE_HOME="$scratch/cache"
export TMPDIR="$scratch/tmp"
status=0
xvfb-run -a -s "-screen 0 1600x1200x24 -nolisten tcp" \
  dbus-run-session -- sh -c '
    printf test | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
    # A window manager, so that maximising and minimising windows really happen.
    if command -v openbox >/dev/null 2>&1; then openbox >/dev/null 2>&1 & fi
    exec "$@"' vebo-desktop "$@" || status=$?
exit $status
