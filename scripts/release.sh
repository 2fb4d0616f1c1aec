#!/usr/bin/env bash
# Makes the release files of the project version into dist/ (or $VORLIX_DIST_DIR), each checked
# by the project's own package tests, with SHA256SUMS over them, and prints this version's notes
# (the first section of CHANGELOG.md):
#
#   vorlix_VERSION_ARCH.deb           the Debian package          (scripts/package.sh; package.*)
#   vorlix-VERSION-windows-x64.zip    the Windows zips            (win32.zip_contents)
#   vorlix-VERSION-windows-x86.zip
#   vorlix-VERSION-x64.msi            the Windows Installer packages (win32.msi_*, and the
#   vorlix-VERSION-x86.msi            programs' resources)
#   vorlix-VERSION.tar.gz             the source, as committed (git archive of HEAD)
#
# The tree must be committed: the files are built from it, and the source archive is HEAD.
# Arguments go to CMake's configure step of every build (e.g. -DVORLIX_USB_DEVICE_IDS=...).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VORLIX_BUILD_DIR:-$root/build}"
dist="${VORLIX_DIST_DIR:-$root/dist}"
. "$root/scripts/windows-arch.sh"
export VORLIX_WIN_ARCH="x64 x86"

if [ -z "${VORLIX_WINE_DISPLAY_READY:-}" ]; then
  if [ -n "$(git -C "$root" status --porcelain --untracked-files=normal)" ]; then
    echo "release.sh: the tree has changes that are not committed; commit them first" >&2
    git -C "$root" status --short >&2
    exit 2
  fi
  "$root/scripts/package.sh" -DVORLIX_WERROR=ON "$@" >/dev/null
  "$root/scripts/build-windows.sh" -DVORLIX_WERROR=ON "$@"
  export VORLIX_WINE_DISPLAY_READY=1
  exec xvfb-run --auto-servernum --server-args="-screen 0 1024x768x24" "$0" "$@"
fi

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
[ -n "$version" ] || { echo "release.sh: no project version in $build/CMakeCache.txt" >&2; exit 1; }

# The Debian package's own tests: its files, version, the unpacked program, the maintainer
# scripts, desktop-file-validate, appstreamcli validate --strict and lintian.
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -R '^package\.'

# The zips' and the MSIs' tests, for each architecture, under Wine.
. "$root/scripts/wine-session.sh"
trap stop_wine_session EXIT
for arch in x64 x86; do
  winBuild="$(windows_build_dir "$arch")"
  start_wine_session "$winBuild"
  ctest --test-dir "$winBuild/tests/win32/zip" --output-on-failure
  ctest --test-dir "$winBuild/tests/win32/msi" --output-on-failure
  stop_wine_session
done

rm -rf "$dist"
mkdir -p "$dist"
cp "$build"/package/vorlix_"$version"_*.deb "$dist/"
for arch in x64 x86; do
  winBuild="$(windows_build_dir "$arch")"
  cp "$winBuild/vorlix-$version-windows-$arch.zip" "$winBuild/vorlix-$version-$arch.msi" "$dist/"
done

# The source archive: HEAD's tracked files under vorlix-VERSION/, checked against git's list.
source="vorlix-$version.tar.gz"
git -C "$root" archive --format=tar.gz --prefix="vorlix-$version/" -o "$dist/$source" HEAD
diff <(git -C "$root" ls-files | LC_ALL=C sort) \
     <(tar -tzf "$dist/$source" | sed -n "s|^vorlix-$version/||p" | grep -v '/$' | grep -v '^$' | LC_ALL=C sort) \
  || { echo "release.sh: $source does not hold exactly the tracked files" >&2; exit 1; }

(cd "$dist" && sha256sum -- *.deb *.zip *.msi "$source" >SHA256SUMS && sha256sum --check --quiet SHA256SUMS)

echo "Vorlix $version, in $dist:"
(cd "$dist" && ls -1)
echo
echo "Release notes (CHANGELOG.md):"
awk '/^## / { if (seen) exit; seen = 1 } seen' "$root/CHANGELOG.md"
