#!/usr/bin/env bash
# Cross-builds the Windows trees (scripts/build-windows.sh: x64 and x86, or VORLIX_WIN_ARCH's)
# with warnings as errors and runs their tests under Wine, headless: on a private Xvfb display,
# in a private Wine prefix under each build folder, with one Wine server per architecture's run.
# Where this machine's Wine cannot start the x86 build's programs (a probe tells), its suites run
# in the emulated 32-bit machine (scripts/x86-vm.sh), one boot for the whole run:
#   VORLIX_X86_VM_SUITE=all  every test of the build (the default)
#   VORLIX_X86_VM_SUITE=ci   the binding table (the window and vorlix-cli.exe) over every DLL
#                            form, the mismatch box, and one more window and one more
#                            vorlix-cli.exe test; the zip's and the MSI's checks
#                            then run here, the MSI's without its installed program's start
#   VORLIX_X86_VM_SUITE=RE   only the tests whose names match the ctest regular expression RE
#   VORLIX_X86_VM=off        no emulated machine: only the tests that need none of the build's
#                            programs run, and one line says so (as for an x64 build that
#                            cannot start)
# Each build's zip and MSI are then signed with a throwaway certificate and checked
# (tests/win32/signing/SigningTest.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/scripts/windows-arch.sh"
arches="$(windows_arches)"

# The x86 tests the emulated machine runs in CI's time.
x86_ci_tests='^(Forms/Win32BindingTable\.|Win32Binding\.LibraryOfTheOtherArchitecture|Win32Window\.DefaultErase|CliExe\.BackupEraseAndRestore)'

if [ -z "${VORLIX_WINE_DISPLAY_READY:-}" ]; then
  # Inside the emulated machine the host has built the trees.
  [ -n "${VORLIX_IN_X86_VM:-}" ] || "$root/scripts/build-windows.sh" -DVORLIX_WERROR=ON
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
    case "${VORLIX_IN_X86_VM:+${VORLIX_X86_VM_SUITE:-all}}" in
      ''|all) ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 300 ;;
      ci) ctest --test-dir "$build/tests/win32" --output-on-failure -j"$(nproc)" --timeout 300 -R "$x86_ci_tests" ;;
      *) ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 300 -R "$VORLIX_X86_VM_SUITE" ;;
    esac
  elif [ -n "${VORLIX_IN_X86_VM:-}" ]; then
    echo "The emulated x86 machine's Wine did not start the architecture probe; its log is $build/wine-session.log" >&2
    exit 1
  elif [ "$arch" = x86 ] && [ "${VORLIX_X86_VM:-on}" != off ]; then
    stop_wine_session
    echo "Windows x86: this machine cannot run 32-bit Windows programs: the suites run in the emulated x86 machine (scripts/x86-vm.sh)"
    if [ "${VORLIX_X86_VM_SUITE:-all}" = ci ]; then
      ctest --test-dir "$build/tests/win32/zip" --output-on-failure --timeout 300
      ctest --test-dir "$build/tests/win32/msi" --output-on-failure -j"$(nproc)"
    fi
    "$root/scripts/x86-vm.sh" run env VORLIX_IN_X86_VM=1 VORLIX_WIN_ARCH=x86 \
      VORLIX_X86_VM_SUITE="${VORLIX_X86_VM_SUITE:-all}" VORLIX_WINE_PREFIX=/var/lib/vorlix/wineprefix-x86 \
      VORLIX_WIN_BUILD_DIR="$(windows_build_dir x64)" VORLIX_WIN_X86_BUILD_DIR="$build" \
      "$root/scripts/test-windows.sh"
  else
    windows_cannot_run_note "$arch"
    ctest --test-dir "$build/tests/win32/zip" --output-on-failure --timeout 300
    ctest --test-dir "$build/tests/win32/msi" --output-on-failure -j"$(nproc)"
  fi
  stop_wine_session
  # The emulated machine's run ends here: the host signs, after the guest's suites.
  [ -z "${VORLIX_IN_X86_VM:-}" ] || continue
  # Signing the zip and the MSI with a throwaway certificate; no Wine needed. It makes the
  # build's packages again, so it runs after the suite that reads them.
  "$root/tests/win32/signing/SigningTest.sh" "$arch"
  echo "Windows $arch suite: $((SECONDS - started)) s"
done
