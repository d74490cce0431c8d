#!/usr/bin/env bash
# Starts the stand-in service (unless something already listens on its port), registers
# the deep-link handler for this build, and runs the app in the foreground.
set -euo pipefail
app=$(realpath "${1:-build/vebochat}")
[ $# -gt 0 ] && shift
cd "$(dirname "$0")/.."

service_pid=
if ! (exec 3<>/dev/tcp/127.0.0.1/3100) 2>/dev/null; then
  node --import tsx tests/service/main.ts &
  service_pid=$!
  trap '[ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null || true' EXIT
fi
if [ -x scripts/install-desktop-file.sh ]; then
  scripts/install-desktop-file.sh "$app" || echo "Aviso: não foi possível registar o esquema morquelta:" >&2
fi
"$app" "$@"
