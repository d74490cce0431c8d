#!/usr/bin/env bash
# Builds the application twice with `make app` (what `make run` builds) and checks that the
# second build rewrote none of its outputs: the front-end bundle, the embedded bundle and the
# program keep their times, and no test program was built on the way.
#   tests/build/unchanged-rebuild.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
outputs=(dist/index.html "$build/generated/bundle.bin" "$build/vebochat")

make --no-print-directory app BUILD="$build" JOBS="${JOBS:-4}" >/dev/null
before=$(stat -c '%n %Y.%y' "${outputs[@]}")
log=$(make --no-print-directory app BUILD="$build" JOBS="${JOBS:-4}" 2>&1)
after=$(stat -c '%n %Y.%y' "${outputs[@]}")

status=0
if [ "$before" != "$after" ]; then
  echo "the second build rewrote its outputs:"
  diff <(echo "$before") <(echo "$after") || true
  status=1
fi
if grep -q 'vebo_.*_tests' <<< "$log"; then
  echo "the application build also built the test programs"
  status=1
fi
[ $status -eq 0 ] && echo "a second build changed nothing"
exit $status
