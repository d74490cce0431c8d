#!/usr/bin/env bash
# Runs every native benchmark program, then the front-end benchmarks.
set -uo pipefail
build=${1:-build-bench}
cd "$(dirname "$0")/.."
for bench in "$build"/bench/*; do
  [ -x "$bench" ] && [ -f "$bench" ] || continue
  echo "==> $(basename "$bench")"
  tests/with-desktop.sh "$bench" --benchmark_counters_tabular=true
done
if npm run | grep -q 'bench:web'; then
  echo "==> front-end benchmarks"
  npm run --silent bench:web
fi
