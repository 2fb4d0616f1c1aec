#!/usr/bin/env bash
# Installs what is missing, cross-builds the Windows tree (build-win/, or $VORLIX_WIN_BUILD_DIR)
# and prints the path of its Windows Installer package, vorlix-VERSION-ARCH.msi, made by wixl.
# Arguments go to cmake's configure step.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VORLIX_WIN_BUILD_DIR:-$root/build-win}"

"$root/scripts/build-windows.sh" "$@" >/dev/null
cmake --build "$build" --target vorlix_msi >/dev/null
ls "$build"/vorlix-*-x64.msi
