#!/usr/bin/env bash
# Installs what is missing, builds, and starts Vorlix on the simulated device. The simulated
# EEPROM lives in build/sim-eeprom.bin, so an erase is still visible at the next start.
# Arguments go to vorlix (any argument shows the debug pane).
#
# With no display, the window starts under Xvfb instead; a screenshot of it is saved and its
# path printed, and the program is closed again.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VORLIX_BUILD_DIR:-$root/build}"

"$root/scripts/build.sh"
export VORLIX_SIM_IMAGE="${VORLIX_SIM_IMAGE:-$build/sim-eeprom.bin}"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/app/vorlix" "$@"
fi

screenshot="$build/vorlix-window.png"
echo "No display: starting Vorlix under Xvfb."
"$root/scripts/screenshot.sh" "$screenshot" "$@"
echo "Screenshot of the window: $screenshot"
