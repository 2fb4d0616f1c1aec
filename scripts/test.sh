#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs every test headless: the
# Linux build's, then the Windows build's under Wine (scripts/test-windows.sh; the x86 one in the
# emulated x86 machine where this one cannot run it, docs/windows-x86-vm.md), then the fuzz
# targets' kept inputs and two minutes of fuzzing in all (scripts/fuzz.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VORLIX_BUILD_DIR:-$root/build}"

"$root/scripts/build.sh" -DVORLIX_WERROR=ON
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 300
# Where the x86 build's suites run in the emulated x86 machine, CI's time holds a selection.
VORLIX_X86_VM_SUITE="${VORLIX_X86_VM_SUITE:-ci}" "$root/scripts/test-windows.sh"
"$root/scripts/fuzz.sh" all 120
