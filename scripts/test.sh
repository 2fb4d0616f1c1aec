#!/usr/bin/env bash
# Installs what is missing, checks the formatting of the C and C++ files (scripts/check-format.sh),
# builds with warnings as errors, and runs every test headless: the Linux build's, then the
# Windows build's under Wine (scripts/test-windows.sh), then the fuzz targets' kept inputs and
# two minutes of fuzzing in all (scripts/fuzz.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VORLIX_BUILD_DIR:-$root/build}"

"$root/scripts/check-format.sh"
"$root/scripts/build.sh" -DVORLIX_WERROR=ON
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 300
"$root/scripts/test-windows.sh"
"$root/scripts/fuzz.sh" all 120
