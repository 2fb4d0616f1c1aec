#!/usr/bin/env bash
# Checks that every tracked C and C++ file is formatted as .clang-format says (clang-format 14,
# Debian's): prints what would change and fails if anything would. Fix a file with
# `clang-format-14 -i FILE`. Arguments, when given, are the files to check instead.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
"$root/scripts/install-deps.sh" format
if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files -- '*.c' '*.cpp' '*.h')
fi
[ ${#files[@]} -gt 0 ] || exit 0
printf '%s\0' "${files[@]}" | xargs -0 -n 32 clang-format-14 --dry-run --Werror
