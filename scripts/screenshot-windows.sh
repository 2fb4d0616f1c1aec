#!/usr/bin/env bash
# Starts the built vorlix.exe under Wine on a private Xvfb display, saves a screenshot of it as
# OUTPUT and closes it again; further arguments go to vorlix.exe. Needs the Windows builds
# (scripts/build-windows.sh). With both architectures (the default; VORLIX_WIN_ARCH=x64 or x86
# picks one), the x64 window goes to OUTPUT and the x86 one to OUTPUT with "-x86" before its
# extension; with one, its window goes to OUTPUT. An architecture whose programs this machine's
# Wine cannot start is skipped, with a line that says so.
#   screenshot-windows.sh [--dpi DPI] OUTPUT.png [vorlix arguments]
# --dpi shows the window on a display of DPI pixels per inch (e.g. 144, Windows' 150 %), in a
# Wine prefix of its own under the build folder, with a screen as much larger.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/scripts/windows-arch.sh"
arches="$(windows_arches)"
dpi=96
if [ "${1:-}" = --dpi ]; then
  dpi="${2:?usage: screenshot-windows.sh [--dpi DPI] OUTPUT.png [vorlix arguments]}"
  shift 2
fi
case "$dpi" in
  ''|*[!0-9]*) echo "screenshot-windows.sh: --dpi takes a number of pixels per inch, not '$dpi'" >&2; exit 1 ;;
esac
out="${1:?usage: screenshot-windows.sh [--dpi DPI] OUTPUT.png [vorlix arguments]}"
shift
out="$(realpath -m "$out")"
mkdir -p "$(dirname "$out")"

# The screen is a little larger than the window, which centres itself on it.
size="$((456 * dpi / 96))x$((360 * dpi / 96))"
if [ -z "${VORLIX_WINE_DISPLAY_READY:-}" ]; then
  export VORLIX_WINE_DISPLAY_READY=1
  exec xvfb-run --auto-servernum --server-args="-screen 0 ${size}x24" "$0" --dpi "$dpi" "$out" "$@"
fi

. "$root/scripts/wine-session.sh"
trap stop_wine_session EXIT
for arch in $arches; do
  programs="$(windows_build_dir "$arch")"
  shot="$out"
  if [ "$arch" = x86 ] && [ "$(echo $arches)" != x86 ]; then
    shot="${out%.*}-x86.${out##*.}"
  fi
  # The build's own prefix at 96 DPI; one of its own for any other DPI, which the tests'
  # prefix must not take.
  session="$programs"
  [ "$dpi" -eq 96 ] || session="$programs/screenshot-$dpi-dpi"
  start_wine_session "$session"
  if [ "$dpi" -ne 96 ]; then
    wine_detached wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f
    # Read when Wine's processes start: a server afresh for the new setting.
    stop_wine_session
    wineserver --wait 2>/dev/null || true
    start_wine_session "$session"
  fi
  if ! windows_can_run "$arch" "$programs"; then
    windows_cannot_run_note "$arch"
    stop_wine_session
    continue
  fi
  # A virtual desktop as large as the screen, so Wine draws the window's frame itself.
  wine explorer /desktop=Screenshot,$size "$(winepath -w "$programs/win32/vorlix.exe")" "$@" &
  sleep 4
  scrot --overwrite "$shot"
  echo "$shot"
  stop_wine_session
  wait || true
done
