#!/usr/bin/env bash
# Cross-builds the Windows tree (build-win/, or $VORLIX_WIN_BUILD_DIR) with warnings as errors
# and runs its tests under Wine, headless: on a private Xvfb display, in a private Wine prefix
# under the build folder, with one Wine server for the whole run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VORLIX_WIN_BUILD_DIR:-$root/build-win}"

if [ -z "${VORLIX_WINE_DISPLAY_READY:-}" ]; then
  "$root/scripts/build-windows.sh" -DVORLIX_WERROR=ON
  export VORLIX_WINE_DISPLAY_READY=1
  exec xvfb-run --auto-servernum --server-args="-screen 0 1024x768x24" "$0" "$@"
fi

. "$root/scripts/wine-session.sh"
start_wine_session
trap stop_wine_session EXIT
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 300
