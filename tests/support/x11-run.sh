#!/bin/sh
# Runs a test program on an X server of its own (Xvfb through xvfb-run), with
# Qt on its X11 platform, so popups grab the mouse and keyboard as they do for
# an operator. Listing the tests needs no display.
#   x11-run.sh <test program> [arguments...]
# Exits 77 (the tests' skip code) when xvfb-run or xauth is missing.
for arg in "$@"; do
  case "$arg" in
    --gtest_list_tests) QT_QPA_PLATFORM=offscreen exec "$@" ;;
  esac
done
for tool in xvfb-run xauth; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIPPED: $tool is not installed (packages xvfb and xauth); these tests need a real X server"
    exit 77
  fi
done
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
# Several servers may start at once (ctest -j): each search for a free display
# starts at its own number, and a server that lost the race is started again.
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
tries=0
while :; do
  first=$(( 100 + ($$ + tries * 97) % 800 ))
  xvfb-run -a -n "$first" -s "-screen 0 1366x768x24 -nolisten tcp" "$@" 2>"$errors"
  rc=$?
  if [ "$rc" -ne 0 ] && [ "$tries" -lt 5 ] && grep -q "Xvfb failed to start" "$errors"; then
    tries=$((tries + 1))
    continue
  fi
  cat "$errors" >&2
  exit "$rc"
done
