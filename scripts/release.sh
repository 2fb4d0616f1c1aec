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
# Given a code-signing certificate (VORLIX_SIGN_PKCS12, VORLIX_SIGN_PASSWORD_FILE; see
# scripts/package-windows.sh), the zips' programs and the MSIs are signed with it, and each
# signature is verified before the files are released.
# Arguments go to CMake's configure step of every build (e.g. -DVORLIX_USB_DEVICE_IDS=...).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# Not "build": scripts/wine-session.sh takes that name for the Windows build it runs.
linux_build="${VORLIX_BUILD_DIR:-$root/build}"
dist="${VORLIX_DIST_DIR:-$root/dist}"
. "$root/scripts/windows-arch.sh"
export VORLIX_WIN_ARCH="x64 x86"

# The names of the files a release is made of; only these are ever removed from the folder.
release_files=(-name 'vorlix_*.deb' -o -name 'vorlix-*.zip' -o -name 'vorlix-*.msi' -o -name 'vorlix-*.tar.gz'
               -o -name SHA256SUMS)

if [ -z "${VORLIX_WINE_DISPLAY_READY:-}" ]; then
  if [ -n "$(git -C "$root" status --porcelain --untracked-files=normal)" ]; then
    echo "release.sh: the tree has changes that are not committed; commit them first" >&2
    git -C "$root" status --short >&2
    exit 2
  fi
  # The folder holds an earlier release at most: nothing else in it is replaced or removed.
  if [ -e "$dist" ] && [ ! -d "$dist" ]; then
    echo "release.sh: $dist is not a folder" >&2
    exit 2
  fi
  if [ -d "$dist" ]; then
    stray="$(find "$dist" -mindepth 1 -maxdepth 1 ! \( -type f \( "${release_files[@]}" \) \) -print -quit)"
    if [ -n "$stray" ]; then
      echo "release.sh: $dist holds $stray, which is not a release file; name an empty or new folder" >&2
      exit 2
    fi
  fi
  # The builds' output goes to stderr: stdout is for the release's files and notes.
  "$root/scripts/package.sh" -DVORLIX_WERROR=ON "$@" >&2
  # Makes the zips and MSIs afresh, signed when a certificate is given.
  "$root/scripts/package-windows.sh" -DVORLIX_WERROR=ON "$@" >/dev/null
  export VORLIX_WINE_DISPLAY_READY=1
  exec xvfb-run --auto-servernum --server-args="-screen 0 1024x768x24" "$0" "$@"
fi

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$linux_build/CMakeCache.txt")"
[ -n "$version" ] || { echo "release.sh: no project version in $linux_build/CMakeCache.txt" >&2; exit 1; }
notes="$(awk '/^## / { if (seen) exit; seen = 1 } seen' "$root/CHANGELOG.md")"
if [ "$(head -n 1 <<<"$notes")" != "## $version" ]; then
  echo "release.sh: CHANGELOG.md's newest section is '$(head -n 1 <<<"$notes")', not '## $version'" >&2
  exit 1
fi

# The Debian package's own tests: its files, version, the unpacked program, the maintainer
# scripts, desktop-file-validate, appstreamcli validate --strict and lintian. A build without
# them fails here rather than passing with none run.
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$linux_build" --output-on-failure --no-tests=error -R '^package\.'

# The zips' and the MSIs' tests, for each architecture, under Wine.
. "$root/scripts/wine-session.sh"
trap stop_wine_session EXIT
for arch in x64 x86; do
  winBuild="$(windows_build_dir "$arch")"
  start_wine_session "$winBuild"
  windows_can_run "$arch" "$winBuild" ||
    echo "Windows $arch: the MSI's installed program is not started: this machine cannot run its programs under Wine (its architecture probe did not start)."
  ctest --test-dir "$winBuild/tests/win32/zip" --output-on-failure --no-tests=error
  ctest --test-dir "$winBuild/tests/win32/msi" --output-on-failure --no-tests=error
  stop_wine_session
done

# A release made with a certificate holds only files signed with it: both programs of each zip,
# and each MSI, verified against the certificate's own chain (from the PKCS#12 file) and the
# system's certificate authorities.
if [ -n "${VORLIX_SIGN_PKCS12:-}" ]; then
  checks="$(mktemp -d)"
  trap 'stop_wine_session; rm -rf "$checks"' EXIT
  openssl pkcs12 -in "$VORLIX_SIGN_PKCS12" -passin "file:$VORLIX_SIGN_PASSWORD_FILE" -nokeys \
    -out "$checks/chain.pem"
  cat /etc/ssl/certs/ca-certificates.crt >>"$checks/chain.pem"
  for arch in x64 x86; do
    winBuild="$(windows_build_dir "$arch")"
    rm -rf "$checks/zip"
    mkdir "$checks/zip"
    (cd "$checks/zip" && cmake -E tar xf "$winBuild/vorlix-$version-windows-$arch.zip")
    for file in "$winBuild/vorlix-$version-$arch.msi" "$checks/zip/vorlix/vorlix.exe" "$checks/zip/vorlix/vorlix-cli.exe"; do
      if ! osslsigncode verify -CAfile "$checks/chain.pem" -in "$file" >"$checks/verify.log" 2>&1; then
        cat "$checks/verify.log" >&2
        echo "release.sh: $file ($arch) is not validly signed with $VORLIX_SIGN_PKCS12" >&2
        exit 1
      fi
    done
  done
  echo "Signed with $VORLIX_SIGN_PKCS12: both zips' programs and both MSIs, each signature verified."
fi

find "$dist" -mindepth 1 -maxdepth 1 -type f \( "${release_files[@]}" \) -delete 2>/dev/null || true
mkdir -p "$dist"
cp "$linux_build"/package/vorlix_"$version"_*.deb "$dist/"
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
printf '%s\n' "$notes"
