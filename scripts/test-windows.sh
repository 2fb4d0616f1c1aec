#!/usr/bin/env bash
# Cross-builds the Windows trees (scripts/build-windows.sh: x64 and x86, or VORLIX_WIN_ARCH's)
# with warnings as errors and runs their tests under Wine, headless: on a private Xvfb display,
# in a private Wine prefix under each build folder, with one Wine server per architecture's run.
# Where this machine's Wine cannot start a build's programs (a probe tells), only that build's
# tests that need none of its programs run (the zip's check; the MSI's, which installs with the
# 64-bit Wine), and one line says so. Each build's zip and MSI are then signed with a throwaway
# certificate and checked (tests/win32/signing/SigningTest.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/scripts/windows-arch.sh"
arches="$(windows_arches)"

if [ -z "${VORLIX_WINE_DISPLAY_READY:-}" ]; then
  "$root/scripts/build-windows.sh" -DVORLIX_WERROR=ON
  export VORLIX_WINE_DISPLAY_READY=1
  exec xvfb-run --auto-servernum --server-args="-screen 0 1024x768x24" "$0" "$@"
fi

. "$root/scripts/wine-session.sh"
trap stop_wine_session EXIT
for arch in $arches; do
  build="$(windows_build_dir "$arch")"
  started=$SECONDS
  start_wine_session "$build"
  if windows_can_run "$arch" "$build"; then
    ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 300
  else
    windows_cannot_run_note "$arch"
    ctest --test-dir "$build/tests/win32/zip" --output-on-failure --timeout 300
    ctest --test-dir "$build/tests/win32/msi" --output-on-failure -j"$(nproc)"
  fi
  stop_wine_session
  # Signing the zip and the MSI with a throwaway certificate; no Wine needed. It makes the
  # build's packages again, so it runs after the suite that reads them.
  "$root/tests/win32/signing/SigningTest.sh" "$arch"
  echo "Windows $arch suite: $((SECONDS - started)) s"
done
