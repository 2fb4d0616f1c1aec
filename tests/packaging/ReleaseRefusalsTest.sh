#!/usr/bin/env bash
# What scripts/release.sh refuses before it builds anything, in a clone of the tree's HEAD
# whose scripts/package.sh (the first build step) is a stand-in that exits 99: a refusal is
# status 2 with its reason, and a request that should pass the checks reaches the stand-in.
#   - a tree with a change that is not committed;
#   - a release folder that holds a file that is not a release file (it is kept), or that is
#     a file;
#   - a folder with only an earlier release's files is taken.
#
#   ReleaseRefusalsTest.sh SOURCE_TREE      (exit 77: SOURCE_TREE is no git work tree)
set -uo pipefail
source_tree=$1
git -C "$source_tree" rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "not a git work tree"; exit 77; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
faults=0
fault() {
  echo "FAULT: $*"
  faults=$((faults + 1))
}

clone="$work/tree"
git clone --quiet --no-hardlinks "$source_tree" "$clone"
printf '#!/bin/sh\nexit 99\n' >"$clone/scripts/package.sh"
git -C "$clone" -c user.name=test -c user.email=test@example.invalid commit --quiet -am "stand-in build"

# release CASE EXPECTED_STATUS [TEXT]: runs release.sh with VORLIX_DIST_DIR=$work/dist.
release() {
  local what=$1 expected=$2 text=${3:-} status=0
  VORLIX_DIST_DIR="$work/dist" "$clone/scripts/release.sh" >"$work/out" 2>&1 </dev/null || status=$?
  [ "$status" -eq "$expected" ] || { fault "$what: exit $status, not $expected"; sed 's/^/    /' "$work/out"; }
  [ -z "$text" ] || grep -qF -- "$text" "$work/out" || { fault "$what: no '$text' said"; sed 's/^/    /' "$work/out"; }
}

echo change >>"$clone/README.md"
release "an uncommitted change" 2 "not committed"
[ ! -e "$work/dist" ] || fault "an uncommitted change: the release folder was made"
git -C "$clone" checkout --quiet -- README.md

mkdir "$work/dist"
echo keep >"$work/dist/notes.txt"
release "a folder with another file" 2 "$work/dist/notes.txt, which is not a release file"
[ "$(cat "$work/dist/notes.txt" 2>/dev/null)" = keep ] || fault "a folder with another file: the file was not kept"
rm "$work/dist/notes.txt"

mkdir "$work/dist/vorlix-0.1.zip"
release "a folder named as a release file" 2 "not a release file"
rmdir "$work/dist/vorlix-0.1.zip"

touch "$work/dist/SHA256SUMS" "$work/dist/vorlix_0.1_amd64.deb" "$work/dist/vorlix-0.1-x64.msi" "$work/dist/vorlix-0.1.tar.gz"
release "a folder of an earlier release" 99
rm -rf "$work/dist"

touch "$work/dist"
release "a file as the folder" 2 "is not a folder"
rm "$work/dist"

release "no folder yet" 99

if [ "$faults" -eq 0 ]; then
  echo "release.sh: every refusal as expected"
fi
[ "$faults" -eq 0 ]
