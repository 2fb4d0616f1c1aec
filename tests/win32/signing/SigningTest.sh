#!/usr/bin/env bash
# Signs a Windows build's zip and MSI the way an organisation would, with a throwaway
# self-signed code-signing certificate made by openssl, through scripts/package-windows.sh, and
# checks every signed file with `osslsigncode verify`: valid for that certificate, not for
# another, and no longer valid once a byte is changed. Then packages the build unsigned again,
# as it was.
#
#   SigningTest.sh ARCH       (x64 or x86; the build folder is scripts/windows-arch.sh's)
set -uo pipefail
arch=$1
root="$(cd "$(dirname "$0")/../../.." && pwd)"
. "$root/scripts/windows-arch.sh"
build="$(windows_build_dir "$arch")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

faults=0
fault() {
  echo "FAULT: $*"
  faults=$((faults + 1))
}

# A certificate for code signing only, its key and the password of their PKCS#12 file.
certificate() {
  local name=$1
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Vorlix signing test $name" \
    -addext "extendedKeyUsage=codeSigning" -addext "keyUsage=critical,digitalSignature" \
    -keyout "$work/$name.key" -out "$work/$name.pem" 2>/dev/null
}
certificate signer
certificate stranger
openssl rand -hex 16 >"$work/password"
openssl pkcs12 -export -inkey "$work/signer.key" -in "$work/signer.pem" -out "$work/signer.p12" \
  -passout "file:$work/password"
password="$(cat "$work/password")"

verify() {
  osslsigncode verify -CAfile "$2" -in "$1" >"$work/verify.log" 2>&1
}
expect_signed() {
  local file=$1 what=$2
  if ! verify "$file" "$work/signer.pem"; then
    fault "$what: not validly signed by the test certificate"
    cat "$work/verify.log"
    return
  fi
  grep -q "Signature verification: ok" "$work/verify.log" || fault "$what: no verified signature"
  grep -qi "sha256" "$work/verify.log" || fault "$what: the signature's digest is not SHA-256"
  verify "$file" "$work/stranger.pem" && fault "$what: valid for a certificate that did not sign it"
  # One byte changed in the middle of the file.
  cp "$file" "$work/changed"
  local size offset byte
  size=$(stat -c %s "$file")
  offset=$((size / 2))
  byte=$(od -An -tu1 -j "$offset" -N1 "$file" | tr -d ' ')
  printf "$(printf '\\%03o' $(((byte + 1) % 256)))" | dd of="$work/changed" bs=1 seek="$offset" conv=notrunc 2>/dev/null
  cmp -s "$file" "$work/changed" && fault "$what: the byte was not changed"
  verify "$work/changed" "$work/signer.pem" && fault "$what: still valid with a byte changed"
}

# The files of the zip and of the MSI, each with its own copy of the programs.
unpack() {
  rm -rf "$work/zip" "$work/msi"
  mkdir -p "$work/zip" "$work/msi"
  (cd "$work/zip" && cmake -E tar xf "$(ls "$build"/vorlix-*-windows-"$arch".zip)")
  msi="$(ls "$build"/vorlix-*-"$arch".msi)"
  (cd "$work/msi" && msiextract "$msi" >/dev/null)
}

echo "Signed:"
VORLIX_WIN_ARCH=$arch VORLIX_SIGN_PKCS12="$work/signer.p12" VORLIX_SIGN_PASSWORD_FILE="$work/password" \
  "$root/scripts/package-windows.sh" >"$work/package.log" 2>&1 || { cat "$work/package.log"; fault "package-windows.sh failed"; }
cat "$work/package.log"
grep -qF "$password" "$work/package.log" && fault "the password was printed"
unpack
for program in vorlix.exe vorlix-cli.exe; do
  expect_signed "$work/zip/vorlix/$program" "the zip's $program"
  found="$(find "$work/msi" -name "$program" | head -1)"
  [ -n "$found" ] || fault "the MSI holds no $program"
  [ -z "$found" ] || expect_signed "$found" "the MSI's $program"
done
expect_signed "$msi" "$(basename "$msi")"

echo "Unsigned again:"
VORLIX_WIN_ARCH=$arch "$root/scripts/package-windows.sh" >"$work/package.log" 2>&1 || fault "package-windows.sh failed unsigned"
cat "$work/package.log"
[ "$(grep -c '^Unsigned: ' "$work/package.log")" -eq 1 ] || fault "no one line that says the files are unsigned"
unpack
verify "$work/zip/vorlix/vorlix.exe" "$work/signer.pem" && fault "the unsigned zip's vorlix.exe is still signed"
verify "$msi" "$work/signer.pem" && fault "the unsigned MSI is still signed"

if [ "$faults" -eq 0 ]; then
  echo "Signing ($arch): every file signed and verified"
else
  echo "Signing ($arch): $faults faults"
fi
[ "$faults" -eq 0 ]
