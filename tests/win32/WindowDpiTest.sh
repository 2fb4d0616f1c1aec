#!/usr/bin/env bash
# Runs DRIVER (test_win32_window_dpi) with the display set to 96, 120, 144 and 192 pixels per inch,
# in a Wine prefix of its own under WORK, on the caller's display:
#
#   WindowDpiTest.sh ROOT WORK DRIVER
#
# Wine takes the display's DPI from the user's LogPixels setting when a process starts; the
# Wine server is started afresh for each DPI, so that none of Wine's own processes keeps the
# one before.
set -uo pipefail
root=$1 work=$2 driver=$3
build="$work"
# Never the prefix of the caller's session, which the other tests share while this one sets its
# DPI and restarts its server: beside it where the caller names one (the emulated x86 machine's
# own disk), else under WORK.
if [ -n "${VORLIX_WINE_PREFIX:-}" ]; then
  export VORLIX_WINE_PREFIX="$VORLIX_WINE_PREFIX-dpi"
else
  export VORLIX_WINE_PREFIX="$work/wineprefix"
fi
. "$root/scripts/wine-session.sh"
trap stop_wine_session EXIT

status=0
for dpi in 96 120 144 192; do
  start_wine_session "$work"
  # A desktop that holds the window at the largest DPI.
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x1024 /f >>"$work/wine-session.log" 2>&1
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >>"$work/wine-session.log" 2>&1
  stop_wine_session
  wineserver --wait 2>/dev/null || true
  start_wine_session "$work"
  echo "At $dpi DPI:"
  VORLIX_TEST_DPI=$dpi wine "$driver" </dev/null || status=1
  stop_wine_session
  wineserver --wait 2>/dev/null || true
done
exit $status
