#!/usr/bin/env bash
# Installs what is missing, builds, and starts Vorlix on the simulated device. The simulated
# EEPROM lives in build/sim-eeprom.bin, so an erase is still visible at the next start.
# Arguments go to vorlix (any argument shows the debug pane).
#
# A light first run: it installs only what building and showing the window needs
# (scripts/install-deps.sh run, and headless without a display) and builds only vorlix and the
# simulated library; a new build folder is configured with -DVORLIX_FULL=OFF (no command line,
# tests, benchmarks or sub-builds). scripts/test.sh builds and installs the rest.
#
# With no display, the window starts under Xvfb instead; a screenshot of it is saved and its
# path printed, and the program is closed again.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VORLIX_BUILD_DIR:-$root/build}"

display=no
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  display=yes
fi
purposes=(run)
[ "$display" = yes ] || purposes+=(headless)
"$root/scripts/install-deps.sh" "${purposes[@]}"
# A build folder that is already set up (a full one, from scripts/test.sh) keeps its settings.
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DVORLIX_FULL=OFF >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target vorlix
export VORLIX_SIM_IMAGE="${VORLIX_SIM_IMAGE:-$build/sim-eeprom.bin}"

if [ "$display" = yes ]; then
  exec "$build/app/vorlix" "$@"
fi

screenshot="$build/vorlix-window.png"
echo "No display: starting Vorlix under Xvfb."
"$root/scripts/screenshot.sh" "$screenshot" "$@"
echo "Screenshot of the window: $screenshot"
