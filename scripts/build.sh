#!/usr/bin/env bash
# Installs what is missing, then configures and builds all of Vorlix in build/ (or
# $VORLIX_BUILD_DIR): everything on, whatever a light first run (scripts/run.sh) set up there.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VORLIX_BUILD_DIR:-$root/build}"

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DVORLIX_FULL=ON "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
