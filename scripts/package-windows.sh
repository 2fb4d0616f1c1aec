#!/usr/bin/env bash
# Installs what is missing, cross-builds the Windows trees (scripts/build-windows.sh: x64 and
# x86, or VORLIX_WIN_ARCH's) and prints the path of each one's Windows Installer package,
# vorlix-VERSION-ARCH.msi, made by wixl. Arguments go to cmake's configure step.
# Given an organisation's code-signing certificate, it signs both programs of each zip and
# each MSI with it (Authenticode, SHA-256; scripts/sign-windows.sh, docs/windows-signing.md):
#   VORLIX_SIGN_PKCS12=cert.p12 VORLIX_SIGN_PASSWORD_FILE=password.txt \
#     [VORLIX_SIGN_TIMESTAMP_URL=http://timestamp.example] scripts/package-windows.sh
# Without them the files are unsigned, as one line says.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/scripts/windows-arch.sh"
arches="$(windows_arches)"

if [ -n "${VORLIX_SIGN_PKCS12:-}" ]; then
  for setting in VORLIX_SIGN_PKCS12 VORLIX_SIGN_PASSWORD_FILE; do
    if [ -z "${!setting:-}" ] || [ ! -r "${!setting}" ]; then
      echo "package-windows.sh: $setting: no readable file '${!setting:-}'" >&2
      exit 1
    fi
  done
  # Absolute, since the build runs the signing in folders of its own.
  export VORLIX_SIGN_PKCS12="$(realpath "$VORLIX_SIGN_PKCS12")"
  export VORLIX_SIGN_PASSWORD_FILE="$(realpath "$VORLIX_SIGN_PASSWORD_FILE")"
  export VORLIX_SIGN_TIMESTAMP_URL="${VORLIX_SIGN_TIMESTAMP_URL:-}"
  echo "Signing the programs and packages with $VORLIX_SIGN_PKCS12${VORLIX_SIGN_TIMESTAMP_URL:+, time-stamped by $VORLIX_SIGN_TIMESTAMP_URL}." >&2
else
  echo "Unsigned: no code-signing certificate given (VORLIX_SIGN_PKCS12, VORLIX_SIGN_PASSWORD_FILE)." >&2
fi
export VORLIX_SIGN_PKCS12="${VORLIX_SIGN_PKCS12:-}"

# The zips and MSIs are made again, so that each is signed, or not, as asked now.
for arch in $arches; do
  build="$(windows_build_dir "$arch")"
  rm -f "$build"/vorlix-*-windows-"$arch".zip "$build"/vorlix-*-"$arch".msi
done
# The build's output goes to stderr, where a failure shows its reason; stdout has the MSIs' paths.
"$root/scripts/build-windows.sh" "$@" >&2
for arch in $arches; do
  ls "$(windows_build_dir "$arch")"/vorlix-*-"$arch".msi
done
