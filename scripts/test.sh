#!/usr/bin/env bash
# Installs what is missing, checks the formatting of the C and C++ files (scripts/check-format.sh),
# builds with warnings as errors, and runs every test headless: the Linux build's, then the
# Windows build's under Wine (scripts/test-windows.sh; the x86 one in the emulated x86 machine
# where this one cannot run it, docs/windows-x86-vm.md), then the fuzz targets' kept inputs and
# two minutes of fuzzing in all (scripts/fuzz.sh).
#
# In the emulated machine this runs the short x86 selection (VORLIX_X86_VM_SUITE=ci; =all runs
# every x86 test there, VORLIX_X86_VM=off none). Where it is needed, its image is made while the
# Linux build compiles: that is mostly downloads and unpacking.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VORLIX_BUILD_DIR:-$root/build}"
. "$root/scripts/windows-arch.sh"
export VORLIX_X86_VM="${VORLIX_X86_VM:-on}" VORLIX_X86_VM_SUITE="${VORLIX_X86_VM_SUITE:-ci}"

"$root/scripts/install-deps.sh"
"$root/scripts/check-format.sh"

image_maker=""
stop_image_maker() {
  [ -z "$image_maker" ] || kill -TERM -- "-$image_maker" 2>/dev/null || true
}
trap stop_image_maker EXIT
# Without Debian's 32-bit Wine here, the x86 suites will need the emulated machine (the
# architecture probe decides for sure, once the x86 build is there).
if [ "$VORLIX_X86_VM" != off ] && [[ " $(windows_arches | tr '\n' ' ') " == *" x86 "* ]] &&
  ! dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null | grep -q "install ok installed"; then
  image_log="$(windows_build_dir x86)/x86-vm-image.log"
  mkdir -p "$(dirname "$image_log")"
  setsid "$root/scripts/x86-vm.sh" image </dev/null >"$image_log" 2>&1 &
  image_maker=$!
fi

"$root/scripts/build.sh" -DVORLIX_WERROR=ON
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 300
if [ -n "$image_maker" ]; then
  # A failure here is reported; the x86 suites' run then tries once more and says why it fails.
  wait "$image_maker" || echo "The emulated x86 machine's image was not made ahead: $(tail -5 "$image_log")" >&2
  image_maker=""
  cat "$image_log"
fi
"$root/scripts/test-windows.sh"
"$root/scripts/fuzz.sh" all 120
