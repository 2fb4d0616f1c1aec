# Sourced by the Windows scripts: which Windows architectures they build and run, and where.
#   VORLIX_WIN_ARCH            x64, x86, or both as "x64 x86" (the default)
#   VORLIX_WIN_BUILD_DIR       the x64 build folder (default build-win/)
#   VORLIX_WIN_X86_BUILD_DIR   the x86 build folder (default build-win-x86/)
# Expects $root (the source tree).

windows_arches() {
  local arch
  for arch in ${VORLIX_WIN_ARCH:-x64 x86}; do
    case "$arch" in
      x64|x86) echo "$arch" ;;
      *) echo "VORLIX_WIN_ARCH: unknown architecture '$arch' (x64 or x86)" >&2; return 1 ;;
    esac
  done
}

windows_build_dir() {
  case "$1" in
    x64) echo "${VORLIX_WIN_BUILD_DIR:-$root/build-win}" ;;
    x86) echo "${VORLIX_WIN_X86_BUILD_DIR:-$root/build-win-x86}" ;;
  esac
}

windows_toolchain() {
  case "$1" in
    x64) echo "$root/cmake/mingw-w64-x86_64.cmake" ;;
    x86) echo "$root/cmake/mingw-w64-i686.cmake" ;;
  esac
}

# Whether Wine starts this build's programs on this machine: runs the build's architecture
# probe, which exits with its pointer width. Needs the build's Wine session (wine-session.sh).
# A 32-bit program needs a Wine that can start 32-bit programs, which not every machine has.
windows_can_run() {
  local arch="$1" build="$2" expected status=0
  [ "$arch" = x86 ] && expected=32 || expected=64
  timeout 120 wine "$build/architecture_probe.exe" </dev/null >>"$build/wine-session.log" 2>&1 || status=$?
  [ "$status" -eq "$expected" ]
}

windows_cannot_run_note() {
  local bits
  [ "$1" = x86 ] && bits=32 || bits=64
  echo "Windows $1: the Wine suites are skipped: this machine cannot run $bits-bit Windows programs (its architecture probe did not start under Wine)."
}
