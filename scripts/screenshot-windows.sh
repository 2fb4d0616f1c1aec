#!/usr/bin/env bash
# Starts the built vorlix.exe under Wine on a private Xvfb display, saves a screenshot of it as
# $1 and closes it again; further arguments go to vorlix.exe. Needs the Windows builds
# (scripts/build-windows.sh). With both architectures (the default; VORLIX_WIN_ARCH=x64 or x86
# picks one), the x64 window goes to $1 and the x86 one to $1 with "-x86" before its extension;
# with one, its window goes to $1. An architecture whose programs this machine's Wine cannot
# start is skipped, with a line that says so.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/scripts/windows-arch.sh"
arches="$(windows_arches)"
out="${1:?usage: screenshot-windows.sh OUTPUT.png [vorlix arguments]}"
shift
out="$(realpath -m "$out")"
mkdir -p "$(dirname "$out")"

# The screen is a little larger than the window, which centres itself on it.
size=456x360
if [ -z "${VORLIX_WINE_DISPLAY_READY:-}" ]; then
  export VORLIX_WINE_DISPLAY_READY=1
  exec xvfb-run --auto-servernum --server-args="-screen 0 ${size}x24" "$0" "$out" "$@"
fi

. "$root/scripts/wine-session.sh"
trap stop_wine_session EXIT
for arch in $arches; do
  build="$(windows_build_dir "$arch")"
  shot="$out"
  if [ "$arch" = x86 ] && [ "$(echo $arches)" != x86 ]; then
    shot="${out%.*}-x86.${out##*.}"
  fi
  start_wine_session "$build"
  if ! windows_can_run "$arch" "$build"; then
    windows_cannot_run_note "$arch"
    stop_wine_session
    continue
  fi
  # A virtual desktop as large as the screen, so Wine draws the window's frame itself.
  wine explorer /desktop=Screenshot,$size "$(winepath -w "$build/win32/vorlix.exe")" "$@" &
  sleep 4
  scrot --overwrite "$shot"
  echo "$shot"
  stop_wine_session
  wait || true
done
