#!/bin/sh
# Runs a command on a private desktop: its own X display (Xvfb), its own D-Bus session
# and an unlocked keyring kept in a scratch folder, so tests touch neither the user's
# session nor their keychain, and no credential survives from one run to the next.
set -e
export NO_AT_BRIDGE=1
export GTK_A11Y=none
export GTK_USE_PORTAL=0
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vebo-desktop-XXXXXX")
trap 'rm -rf "$scratch"' EXIT INT TERM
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
