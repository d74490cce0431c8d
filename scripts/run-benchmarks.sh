#!/usr/bin/env bash
# Runs every benchmark: the native programs, the start-to-signed-in-frame measurement, and
# the front end's benchmark scripts (every `bench:*` npm script).
set -uo pipefail
build=${1:-build-bench}
cd "$(dirname "$0")/.."
for bench in "$build"/bench/*; do
  [ -x "$bench" ] && [ -f "$bench" ] || continue
  echo "==> $(basename "$bench")"
  VEBO_APP_BINARY="$PWD/$build/vebochat" tests/with-desktop.sh "$bench" --benchmark_counters_tabular=true
done
echo "==> start to the signed-in frame"
tests/with-desktop.sh env VEBO_APP_BINARY="$PWD/$build/vebochat" VEBO_BARE_WINDOW="$PWD/$build/bench/foundation_bench" \
  npx tsx tests/e2e/signin-startup.ts 5
echo "==> typing with real keys on a busy machine, and what a long draft writes to disk"
tests/with-desktop.sh env VEBO_APP_BINARY="$PWD/$build/vebochat" npx tsx tests/e2e/typing-load.ts 3
echo "==> the page's CPU while a long reply streams, and its memory over many conversations"
tests/with-desktop.sh env VEBO_APP_BINARY="$PWD/$build/vebochat" npx tsx tests/e2e/render-load.ts 2
for script in $(node -e 'for (const k of Object.keys(require("./package.json").scripts)) if (k.startsWith("bench:")) console.log(k)'); do
  echo "==> npm run $script"
  npm run --silent "$script"
done
