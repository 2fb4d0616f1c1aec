#!/usr/bin/env bash
# Cross-builds the Windows trees and prints the Windows programs' figures under Wine, headless,
# for each architecture (x64 and x86, or VORLIX_WIN_ARCH's): the erase's wall time over the
# modelled device time, and the dump pane's painting (bench_win32; the arguments go to it:
# --runs=N, --page-us=N); the start to the window shown against a bare window
# (bench_win32_startup); vorlix-cli.exe's info start-up against a bare program and its erase
# against the modelled time. An architecture whose programs this machine's Wine cannot start is skipped,
# with a line that says so.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/scripts/windows-arch.sh"
arches="$(windows_arches)"

if [ -z "${VORLIX_WINE_DISPLAY_READY:-}" ]; then
  "$root/scripts/build-windows.sh"
  export VORLIX_WINE_DISPLAY_READY=1
  exec xvfb-run --auto-servernum --server-args="-screen 0 1024x768x24" "$0" "$@"
fi

. "$root/scripts/wine-session.sh"
trap stop_wine_session EXIT
for arch in $arches; do
  build="$(windows_build_dir "$arch")"
  start_wine_session "$build"
  if windows_can_run "$arch" "$build"; then
    echo "Windows $arch:"
    wine "$build/lib/sim/bench_win32.exe" "$@"
    wine "$build/bench/win32/bench_win32_startup.exe"
    # vorlix-cli.exe: info's start to exit against a bare program, the erase against the device time.
    wine "$build/lib/sim/bench_cli.exe"
  else
    windows_cannot_run_note "$arch"
  fi
  stop_wine_session
done
