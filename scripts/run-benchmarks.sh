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
echo "==> the page's stall and memory while a task's gallery takes in images whose header asks for gigabytes"
tests/with-desktop.sh env VEBO_APP_BINARY="$PWD/$build/vebochat" npx tsx tests/e2e/image-stalls.ts 2
echo "==> typing with real keys on a busy machine, and what a long draft writes to disk"
tests/with-desktop.sh env VEBO_APP_BINARY="$PWD/$build/vebochat" npx tsx tests/e2e/typing-load.ts 3
echo "==> the page's CPU while a long reply streams, and its memory over many conversations"
tests/with-desktop.sh env VEBO_APP_BINARY="$PWD/$build/vebochat" npx tsx tests/e2e/render-load.ts 2
echo "==> the page's memory over 100 conversation switches, with the app's memory limit and with the engine's own"
# Needs the build with the test hooks (make test builds build-test/); skipped without it.
tests/with-desktop.sh env VEBO_APP_BINARY="$PWD/build-test/vebochat" npx tsx bench/web/switch-memory.bench.ts 3 100 300
echo "==> the page's stalls while replies built to swell it arrive, on a quiet and on a busy machine"
for load in '' busy; do
  tests/with-desktop.sh env VEBO_APP_BINARY="$PWD/$build/vebochat" npx tsx tests/e2e/hostile-replies-stall.ts $load
done
echo "==> the page's stalls while a reply of millions of one-character events arrives, and opening long conversations"
for load in '' busy; do
  tests/with-desktop.sh env VEBO_APP_BINARY="$PWD/$build/vebochat" npx tsx tests/e2e/bulk-replies-stall.ts $load
done
for script in $(node -e 'for (const k of Object.keys(require("./package.json").scripts)) if (k.startsWith("bench:")) console.log(k)'); do
  echo "==> npm run $script"
  npm run --silent "$script"
done
