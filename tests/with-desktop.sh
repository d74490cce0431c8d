#!/bin/sh
# Runs a command on a private desktop: its own X display (Xvfb), its own D-Bus session
# and an unlocked keyring, so tests touch neither the user's session nor their keychain.
set -e
export NO_AT_BRIDGE=1
export GTK_A11Y=none
exec xvfb-run -a -s "-screen 0 1600x1200x24 -nolisten tcp" \
  dbus-run-session -- sh -c '
    printf test | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
    exec "$@"' vebo-desktop "$@"
