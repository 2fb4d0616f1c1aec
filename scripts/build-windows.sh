#!/usr/bin/env bash
# Installs what is missing, then cross-builds Vorlix for Windows with mingw-w64: the 64-bit
# build into build-win/ and the 32-bit one into build-win-x86/, each with its zip
# (VORLIX_WIN_ARCH=x64 or x86 builds one; scripts/windows-arch.sh has the folders' variables).
# Arguments go to cmake's configure step.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/scripts/windows-arch.sh"
arches="$(windows_arches)"

"$root/scripts/install-deps.sh"
for arch in $arches; do
  build="$(windows_build_dir "$arch")"
  # Each build's tests take a library of the wrong architecture from the other one.
  [ "$arch" = x64 ] && other=x86 || other=x64
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$(windows_toolchain "$arch")" \
    -DVORLIX_OTHER_WINDOWS_BUILD="$(windows_build_dir "$other")" "$@" >/dev/null
  cmake --build "$build" -j"$(nproc)"
done
