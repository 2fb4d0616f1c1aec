#!/usr/bin/env bash
# Installs the Debian packages that Vorlix needs for one purpose or more; skips apt-get when
# they are all there already.
#
#   scripts/install-deps.sh [PURPOSE...]
#
#   run       build the window and the simulated library, and show the window (scripts/run.sh)
#   headless  show the window without a display: Xvfb and a screenshot tool
#   test      what the Linux build's tests, benchmarks, command line and package add
#   windows   what the Windows cross builds and their tests under Wine add
#   fuzz      what the fuzz build adds (clang, libFuzzer)
#   all       every purpose above (the default, with no argument)
set -euo pipefail

# Each purpose's packages, past those of the purposes before it.
run=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libgl-dev qt6-qpa-plugins
  libusb-1.0-0-dev udev
  fonts-liberation fonts-dejavu-core
)
headless=(
  xvfb xauth x11-apps netpbm
)
test=(
  build-essential
  umockdev libumockdev-dev
  libgtest-dev
  libcli11-dev nlohmann-json3-dev libmd-dev
  dpkg-dev fakeroot file lintian desktop-file-utils appstream librsvg2-bin
  g++-multilib qemu-user-static
  # Windows: signing the exes and the MSIs (osslsigncode) and its test's certificate (openssl).
  osslsigncode openssl
  # What the emulated x86 Windows machine needs (scripts/x86-vm.sh): a Debian 12 guest made with
  # debootstrap into a folder, turned into an ext4 image, booted under software emulation.
  qemu-system-x86 debootstrap e2fsprogs zstd
  # Tests: the records' JSON Schema validator (Debian's, run by the system's python3).
  python3-jsonschema
  # Tests of the printable certificate: a real browser prints it to PDF, poppler reads it back.
  chromium poppler-utils
  # The system log: windmc compiles vorlix-cli.exe's event message table (it comes with the
  # mingw-w64 compilers; named here since the build calls it itself).
  binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
)
windows=(
  scrot
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine wine64 fonts-wine zip
  wixl msitools icoutils python3-pefile liblnk-utils
)
fuzz=(
  clang libclang-rt-14-dev llvm
)
# How the tree's C and C++ files are formatted (scripts/check-format.sh).
format=(
  clang-format-14
)

purposes=("$@")
[ ${#purposes[@]} -gt 0 ] || purposes=(all)
packages=()
# The light first run brings only the packages it names; the others keep apt's recommended ones.
light=yes
for purpose in "${purposes[@]}"; do
  case "$purpose" in
    run|headless) ;;
    test|windows|fuzz|format|all) light=no ;;
    *)
      echo "install-deps.sh: unknown purpose '$purpose' (run, headless, test, windows, fuzz, format or all)" >&2
      exit 2 ;;
  esac
  if [ "$purpose" = all ]; then
    packages+=("${run[@]}" "${headless[@]}" "${test[@]}" "${windows[@]}" "${fuzz[@]}" "${format[@]}")
  else
    declare -n list="$purpose"
    packages+=("${list[@]}")
    unset -n list
  fi
done
options=()
[ "$light" = no ] || options=(--no-install-recommends)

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
$sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq "${options[@]}" "${missing[@]}"
