#!/usr/bin/env bash
# Runs every test suite; exits non-zero if any failed, after running them all.
set -uo pipefail
build=${1:-build}
cd "$(dirname "$0")/.."
failed=()

suite() {
  local name=$1
  shift
  echo "==> $name"
  if ! "$@"; then failed+=("$name"); fi
}

vitest_suite() {
  local name=$1 config=$2
  shift 2
  [ -f "$config" ] && suite "$name" "$@" npx vitest run --config "$config"
}

suite "front-end layers" npm run --silent check:deps
suite "native layers" scripts/check-includes.mjs
suite "unchanged rebuild" tests/build/unchanged-rebuild.sh "$build"
suite "native unit tests" ctest --test-dir "$build" -L unit --output-on-failure -j "$(nproc)"
suite "native integration tests" tests/with-desktop.sh ctest --test-dir "$build" -L integration --output-on-failure
suite "front-end tests" npm test --silent
vitest_suite "stand-in service tests" tests/service/vitest.config.ts
vitest_suite "page script tests" tests/page-script/vitest.config.ts
# The end-to-end run owns the stand-in service's port 3100, so runs from several checkouts take turns.
# The window-frame tests drag the real window with the pointer: they get a desktop of their own, with no
# window, keyring entry or pointer state left behind by the tests before them.
e2e=(flock /tmp/vebochat-e2e.lock tests/with-desktop.sh env VEBO_APP_BINARY="$PWD/$build/vebochat")
frame=tests/e2e/window-frame.e2e.test.ts
suite "end-to-end tests" "${e2e[@]}" npx vitest run --config tests/e2e/vitest.config.ts --exclude "$frame"
suite "end-to-end window-frame tests" "${e2e[@]}" npx vitest run --config tests/e2e/vitest.config.ts "$frame"

if [ ${#failed[@]} -gt 0 ]; then
  printf 'FAILED: %s\n' "${failed[@]}"
  exit 1
fi
echo "All test suites passed."
