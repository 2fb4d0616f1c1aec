#!/usr/bin/env bash
# Cross-builds the Windows tree and prints the Windows window's figures under Wine, headless:
# the erase's wall time over the modelled device time, and the dump pane's painting.
# Arguments go to bench_win32 (--runs=N, --page-us=N).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VORLIX_WIN_BUILD_DIR:-$root/build-win}"

if [ -z "${VORLIX_WINE_DISPLAY_READY:-}" ]; then
  "$root/scripts/build-windows.sh"
  export VORLIX_WINE_DISPLAY_READY=1
  exec xvfb-run --auto-servernum --server-args="-screen 0 1024x768x24" "$0" "$@"
fi

. "$root/scripts/wine-session.sh"
start_wine_session
trap stop_wine_session EXIT
wine "$build/lib/sim/bench_win32.exe" "$@"
