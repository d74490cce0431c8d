#!/bin/bash
# Stands in for a headless browser on the DevTools pipe: commands arrive on descriptor 3,
# answers leave on descriptor 4, each message ended by a NUL byte. It echoes every
# message, with a few expressions that make it answer in awkward pieces.
[ -n "$FAKE_BROWSER_LOG" ] && printf '%s\n' "$@" > "$FAKE_BROWSER_LOG"
# A browser that never reads its commands: the pipe fills and writers must give up.
[ "$FAKE_BROWSER_MODE" = deaf ] && exec sleep 60
while IFS= read -r -d '' msg <&3; do
  case "$msg" in
    *'"burst"'*) printf '{"a":1}\0{"b":2}\0{}\0\0' >&4 ;;
    *'"split"'*) printf '{"part":' >&4; sleep 0.2; printf '"two"}\0' >&4 ;;
    *Browser.close*) exit 0 ;;
    *) printf '%s\0' "$msg" >&4 ;;
  esac
done
