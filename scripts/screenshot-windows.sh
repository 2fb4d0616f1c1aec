#!/usr/bin/env bash
# Starts the built vorlix.exe under Wine on a private Xvfb display, saves a screenshot of it as
# $1 and closes it again. Further arguments go to vorlix.exe. Needs a Windows build in
# build-win/ (scripts/build-windows.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VORLIX_WIN_BUILD_DIR:-$root/build-win}"
out="${1:?usage: screenshot-windows.sh OUTPUT.png [vorlix arguments]}"
shift
out="$(realpath -m "$out")"
mkdir -p "$(dirname "$out")"

# The screen is a little larger than the window, which centres itself on it.
size=456x360
if [ -z "${VORLIX_WINE_DISPLAY_READY:-}" ]; then
  export VORLIX_WINE_DISPLAY_READY=1
  exec xvfb-run --auto-servernum --server-args="-screen 0 ${size}x24" "$0" "$out" "$@"
fi

. "$root/scripts/wine-session.sh"
start_wine_session
trap stop_wine_session EXIT
# A virtual desktop as large as the screen, so Wine draws the window's frame itself.
wine explorer /desktop=Screenshot,$size "$(winepath -w "$build/win32/vorlix.exe")" "$@" &
sleep 4
scrot --overwrite "$out"
