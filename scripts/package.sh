#!/usr/bin/env bash
# Installs what is missing, builds, and makes the Debian package build/package/vorlix_<version>_<arch>.deb
# (or under $VORLIX_BUILD_DIR); prints its path. Arguments go to CMake's configure step.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VORLIX_BUILD_DIR:-$root/build}"

"$root/scripts/build.sh" "$@"
(cd "$build" && cpack --config CPackConfig.cmake >/dev/null)
ls "$build"/package/vorlix_*.deb
