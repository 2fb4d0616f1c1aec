# Sourced by the scripts that run the Windows builds: a private Wine prefix under the Windows
# build folder, and one Wine server for the whole run, started with the display already set and
# with its standard streams detached, so that no service it starts holds the caller's pipes.
# Expects $DISPLAY, and the Windows build folder as $build or as start_wine_session's argument
# (a script that runs both architectures starts one session per build folder in turn), and the
# prefix elsewhere where VORLIX_WINE_PREFIX names a folder (the emulated x86 machine's own disk);
# `stop_wine_session` ends the server. A 64-bit prefix runs 64-bit and, where Wine can, 32-bit
# programs.

export WINEARCH=win64
export WINEDEBUG=-all
# No Mono or Gecko installer prompts: the programs need neither.
export WINEDLLOVERRIDES="mscoree=d;mshtml=d"

wine_detached() {
  setsid "$@" </dev/null >>"$build/wine-session.log" 2>&1
}

start_wine_session() {
  [ $# -eq 0 ] || build="$1"
  export WINEPREFIX="${VORLIX_WINE_PREFIX:-$build/wineprefix}"
  mkdir -p "$build"
  : >"$build/wine-session.log"
  if [ ! -f "$WINEPREFIX/.vorlix-ready" ]; then
    rm -rf "$WINEPREFIX"
    # On a slow machine (the emulated x86 one: minutes) wineboot gives up waiting for the
    # prefix's setup and exits with an error while the server goes on making it: the prefix
    # is judged by what is in it once the server is done.
    wine_detached wineboot --init || true
    wine_detached wineserver --wait
    if [ ! -f "$WINEPREFIX/drive_c/windows/system32/kernel32.dll" ]; then
      echo "Wine did not make its prefix $WINEPREFIX; its log is $build/wine-session.log" >&2
      return 1
    fi
    # A virtual desktop: Wine draws the window frames itself, and windows take the focus and
    # keys without a window manager.
    wine_detached wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f
    wine_detached wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 800x600 /f
    # Wine's own fonts (fonts-wine): Marlett draws the caption buttons, and "MS Sans Serif"
    # and Tahoma are the faces of the window and the system's dialogs.
    cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
    wine_detached wineserver --wait
    touch "$WINEPREFIX/.vorlix-ready"
  fi
  # A server that stays for the whole run, then the prefix's services under it.
  wine_detached wineserver --persistent &
  wine_detached wine wineboot &
  wait
}

stop_wine_session() {
  [ -z "${WINEPREFIX:-}" ] || wineserver --kill 2>/dev/null || true
}
