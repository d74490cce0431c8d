#!/usr/bin/env bash
# Registers a VeboChat binary as the desktop's handler of morquelta: links (the sign-in
# callback): installs vebochat.desktop into the user's applications folder and makes it
# the default for x-scheme-handler/morquelta.
#   scripts/install-desktop-file.sh <path-to-binary>
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 <path-to-binary>" >&2
  exit 2
fi
binary=$(realpath -- "$1")
if [ ! -x "$binary" ] || [ -d "$binary" ]; then
  echo "not an executable file: $binary" >&2
  exit 1
fi
case "$binary" in
  *$'\n'* | *$'\r'*) echo "the binary's path must not contain a line break" >&2; exit 1 ;;
esac

here=$(cd -- "$(dirname -- "$0")/.." && pwd)
template="$here/packaging/vebochat.desktop.in"
apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p -- "$apps"

# The Exec key's quoting: inside double quotes \ " ` $ take a backslash, then the value
# as a whole doubles every backslash, and a literal % is written %%.
escaped=$(printf '%s' "$binary" | sed -e 's/[\\"`$]/\\&/g' -e 's/\\/\\\\/g' -e 's/%/%%/g')
exec_value="\"$escaped\""

content=$(<"$template")
content=${content//@EXEC@/"$exec_value"}
target="$apps/vebochat.desktop"
tmp=$(mktemp -- "$apps/.vebochat.desktop.XXXXXX")
printf '%s\n' "$content" >"$tmp"
chmod 644 -- "$tmp"
mv -f -- "$tmp" "$target"

if command -v update-desktop-database >/dev/null 2>&1; then
  update-desktop-database -q -- "$apps" || true
fi
if ! command -v xdg-mime >/dev/null 2>&1; then
  echo "xdg-mime is not installed (Debian package xdg-utils): $target was written but is not the default handler" >&2
  exit 1
fi
xdg-mime default vebochat.desktop x-scheme-handler/morquelta
echo "morquelta: links now open $binary"
