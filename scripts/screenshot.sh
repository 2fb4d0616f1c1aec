#!/usr/bin/env bash
# Starts the built vorlix under a private Xvfb display, saves a screenshot of it as $1 and
# closes it again. Further arguments go to vorlix. Needs a build in build/ (scripts/build.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VORLIX_BUILD_DIR:-$root/build}"
out="${1:?usage: screenshot.sh OUTPUT.png [vorlix arguments]}"
shift
out="$(realpath -m "$out")"
mkdir -p "$(dirname "$out")"

# The screen is a little larger than the window, which centres itself on it.
OUT="$out" xvfb-run --auto-servernum --server-args="-screen 0 447x335x24" bash -c '
  set -u
  "$0" "$@" &
  app=$!
  sleep 3
  if ! kill -0 "$app" 2>/dev/null; then
    echo "vorlix ended before its window could be captured" >&2
    exit 1
  fi
  # xwd and netpbm: the light first run needs no image library with all its formats.
  xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$OUT"
  kill "$app"
  wait "$app" 2>/dev/null || true
' "$build/app/vorlix" "$@"
