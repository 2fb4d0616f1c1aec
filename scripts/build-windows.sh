#!/usr/bin/env bash
# Installs what is missing, then cross-builds Vorlix for 64-bit Windows with mingw-w64 into
# build-win/ (or $VORLIX_WIN_BUILD_DIR). Arguments go to cmake's configure step.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VORLIX_WIN_BUILD_DIR:-$root/build-win}"

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
