#!/usr/bin/env bash
# Signs Windows files (exes, MSIs) in place with Authenticode, SHA-256, by osslsigncode, when an
# organisation's certificate is named; does nothing otherwise. The Windows build runs it on the
# programs of the zip and the MSI before they are packed, and on each MSI once made.
#   VORLIX_SIGN_PKCS12          the certificate and its private key, a PKCS#12 (.pfx/.p12) file
#   VORLIX_SIGN_PASSWORD_FILE   a file that holds the PKCS#12 file's password (never on a
#                               command line, never printed)
#   VORLIX_SIGN_TIMESTAMP_URL   an RFC 3161 time-stamping server, when one is to vouch for the
#                               signing time (no time stamp without it)
set -euo pipefail
[ -n "${VORLIX_SIGN_PKCS12:-}" ] || exit 0
: "${VORLIX_SIGN_PASSWORD_FILE:?VORLIX_SIGN_PKCS12 needs VORLIX_SIGN_PASSWORD_FILE, the file with its password}"
for setting in VORLIX_SIGN_PKCS12 VORLIX_SIGN_PASSWORD_FILE; do
  if [ ! -r "${!setting}" ]; then
    echo "sign-windows.sh: $setting: cannot read ${!setting}" >&2
    exit 1
  fi
done
timestamp=()
[ -z "${VORLIX_SIGN_TIMESTAMP_URL:-}" ] || timestamp=(-ts "$VORLIX_SIGN_TIMESTAMP_URL")

for file in "$@"; do
  signed="$file.signed"
  rm -f "$signed"
  if ! osslsigncode sign -pkcs12 "$VORLIX_SIGN_PKCS12" -readpass "$VORLIX_SIGN_PASSWORD_FILE" -h sha256 \
    -n Vorlix "${timestamp[@]}" -in "$file" -out "$signed" >"$signed.log" 2>&1; then
    cat "$signed.log" >&2
    rm -f "$signed" "$signed.log"
    echo "sign-windows.sh: could not sign $file" >&2
    exit 1
  fi
  rm -f "$signed.log"
  mv -f "$signed" "$file"
done
