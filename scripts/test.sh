#!/usr/bin/env bash
# Installs what is missing, checks the formatting of the C and C++ files (scripts/check-format.sh),
# builds with warnings as errors, and runs every test headless: the Linux build's, then the
# Windows build's under Wine (scripts/test-windows.sh; the x86 one in the emulated x86 machine
# where this one cannot run it, docs/windows-x86-vm.md), then the fuzz targets' kept inputs and
# two minutes of fuzzing in all (scripts/fuzz.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VORLIX_BUILD_DIR:-$root/build}"

"$root/scripts/check-format.sh"
"$root/scripts/build.sh" -DVORLIX_WERROR=ON
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 300
# The emulated x86 machine is made afresh on a new machine (about 20 minutes of downloads and a
# first Wine prefix), so the whole run asks for it: VORLIX_X86_VM=on runs CI's selection of the
# x86 suites there (VORLIX_X86_VM_SUITE=all, every test); scripts/test-windows.sh alone runs it
# by default.
VORLIX_X86_VM="${VORLIX_X86_VM:-off}" VORLIX_X86_VM_SUITE="${VORLIX_X86_VM_SUITE:-ci}" "$root/scripts/test-windows.sh"
"$root/scripts/fuzz.sh" all 120
