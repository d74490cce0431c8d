#!/bin/sh
# Debian's Chromium refuses to run as root without --no-sandbox; tests running as root
# point VEBO_BROWSER here.
exec /usr/bin/chromium --no-sandbox "$@"
