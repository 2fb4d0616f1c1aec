#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Vorlix need.
# Skips apt-get when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev
  libusb-1.0-0-dev udev
  umockdev libumockdev-dev
  libgtest-dev
  xvfb xauth scrot
  fonts-liberation fonts-dejavu-core
  dpkg-dev fakeroot file lintian desktop-file-utils appstream librsvg2-bin
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine wine64 fonts-wine zip
  libcli11-dev nlohmann-json3-dev libmd-dev
  wixl msitools icoutils python3-pefile liblnk-utils
  clang libclang-rt-14-dev llvm
  g++-multilib qemu-user-static
  # Windows: signing the exes and the MSIs (osslsigncode) and its test's certificate (openssl).
  osslsigncode openssl
  # Tests: the records' JSON Schema validator (Debian's, run by the system's python3).
  python3-jsonschema
)

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

export DEBIAN_FRONTEND=noninteractive
$sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
$sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq "${missing[@]}"
