#!/usr/bin/env bash
# Installs what is missing, cross-builds the Windows trees (scripts/build-windows.sh: x64 and
# x86, or VORLIX_WIN_ARCH's) and prints the path of each one's Windows Installer package,
# vorlix-VERSION-ARCH.msi, made by wixl. Arguments go to cmake's configure step.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/scripts/windows-arch.sh"
arches="$(windows_arches)"

"$root/scripts/build-windows.sh" "$@" >/dev/null
for arch in $arches; do
  ls "$(windows_build_dir "$arch")"/vorlix-*-"$arch".msi
done
