#!/usr/bin/env bash
# Installs, upgrades and removes a Vorlix MSI with Wine's msiexec, silently, in a fresh Wine
# prefix of its own, and checks what lands on the disk and in the registry after each step:
#
#   MsiTest.sh ARCH MSI FILES OLDER_MSI OLDER_FILES WORK SIM_DLL PROBE DRIVER
#
# ARCH is x64 or x86; FILES and OLDER_FILES hold what MSI and OLDER_MSI (the same package with a
# lower version) install; WORK is an empty folder for the prefix; SIM_DLL is the simulator's
# DAVLUX.dll, copied into the install folder as a user copies the maker's. DRIVER, a program of
# the package's architecture, starts the installed vorlix.exe and checks its identity lines,
# where Wine runs that architecture's programs: PROBE, of the same architecture, exits with its
# pointer width when it runs. The installer itself is 64-bit Wine's, for either package.
set -uo pipefail
arch=$1 msi=$2 files=$3 older=$4 olderFiles=$5 work=$6 sim=$7 probe=$8 driver=$9

export WINEPREFIX="$work/wineprefix"
export WINEARCH=win64
export WINEDEBUG=-all
# No Mono or Gecko prompts, and no menu entries or file types written into the host's home.
export WINEDLLOVERRIDES="mscoree=d;mshtml=d;winemenubuilder.exe=d"
rm -rf "$work"
mkdir -p "$work"
log="$work/wine.log"
trap 'wineserver --kill 2>/dev/null || true' EXIT

faults=0
fault() {
  echo "FAULT ($step): $*"
  faults=$((faults + 1))
}

if [ "$arch" = x64 ]; then
  folder="$WINEPREFIX/drive_c/Program Files/Vorlix"
  windowsFolder='C:\Program Files\Vorlix'
  uninstallKey='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
  otherUninstallKey='HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall'
else
  folder="$WINEPREFIX/drive_c/Program Files (x86)/Vorlix"
  windowsFolder='C:\Program Files (x86)\Vorlix'
  uninstallKey='HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall'
  otherUninstallKey='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
fi

msiexec() {
  wine msiexec "$@" /qn </dev/null >>"$log" 2>&1
}

# The product version of a package, from its Property table.
product_version() {
  msiinfo export "$1" Property | tr -d '\r' | awk -F'\t' '$1 == "ProductVersion" { print $2 }'
}

# The event log's sources of the Application log, where the package registers Vorlix.
eventSourcesKey='HKLM\System\CurrentControlSet\Services\EventLog\Application'

# Every file under drive_c, and every value and key of the machine's and the user's software
# settings and of the event log's sources as "[KEY] VALUE" lines, less what Wine itself changes
# on any run: temporary files and the user's Wine settings.
# Every registry read names the 64-bit view (/reg:64), in which the keys here are written: where
# Wine starts reg.exe as a 32-bit program (a Wine with its 32-bit half), it would otherwise see
# the 32-bit view, whose HKLM\Software is the 64-bit one's Wow6432Node.
snapshot() {
  (cd "$WINEPREFIX/drive_c" && find . -path ./windows/temp -prune -o -path './users/*/Temp' -prune -o \
    -print | LC_ALL=C sort) >"$1.files"
  wine reg export 'HKLM\Software' "$1.hklm" /y /reg:64 >>"$log" 2>&1
  wine reg export 'HKCU\Software' "$1.hkcu" /y /reg:64 >>"$log" 2>&1
  wine reg export "$eventSourcesKey" "$1.events" /y /reg:64 >>"$log" 2>&1 || : >"$1.events"
  cat "$1.hklm" "$1.hkcu" "$1.events" | iconv -f UTF-16LE -t UTF-8 | tr -d '\r' | awk '
    /^\[/ { key = $0; print key; next }
    { value = value $0 }
    /\\$/ { sub(/\\$/, "", value); next }
    value != "" { print key " " value; value = "" }' |
    grep -v -F '[HKEY_CURRENT_USER\Software\Wine' | LC_ALL=C sort -u >"$1.registry"
}

# The Windows Installer's own empty folders and keys, made on its first run and kept for the
# next package, as on any 64-bit Windows (the 32-bit programs' uninstall list too): no
# package's file or setting is in them.
installer_containers() {
  printf '%s\n' './windows/Installer' \
    '[HKEY_LOCAL_MACHINE\Software\Classes\Installer]' \
    '[HKEY_LOCAL_MACHINE\Software\Classes\Installer\Features]' \
    '[HKEY_LOCAL_MACHINE\Software\Classes\Installer\Products]' \
    '[HKEY_LOCAL_MACHINE\Software\Classes\Installer\UpgradeCodes]' \
    '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Installer\UpgradeCodes]' \
    '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Installer\UserData]' \
    '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Installer\UserData\S-1-5-18]' \
    '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Installer\UserData\S-1-5-18\Components]' \
    '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Installer\UserData\S-1-5-18\Products]' \
    '[HKEY_LOCAL_MACHINE\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall]'
}

# The uninstall entries named Vorlix under key: one line "version|publisher" each.
uninstall_entries() {
  wine reg query "$1" /s /reg:64 2>>"$log" | tr -d '\r' | awk '
    /^HKEY_/ { if (name == "Vorlix") print version "|" publisher; name = version = publisher = "" }
    $1 == "DisplayName" { name = substr($0, index($0, "REG_SZ") + 10) }
    $1 == "DisplayVersion" { version = substr($0, index($0, "REG_SZ") + 10) }
    $1 == "Publisher" { publisher = substr($0, index($0, "REG_SZ") + 10) }
    END { if (name == "Vorlix") print version "|" publisher }'
}

# What the package of this version installs, as it should be after an install: its files, and
# a user's DAVLUX.dll when one was copied in; the Start-menu shortcut; one uninstall entry.
check_installed() {
  local expectedFiles=$1 version=$2 userLibrary=$3
  local expected actual
  expected=$(cd "$expectedFiles" && ls | LC_ALL=C sort)
  [ "$userLibrary" = yes ] && expected=$(printf '%s\nDAVLUX.dll\n' "$expected" | LC_ALL=C sort)
  actual=$( (cd "$folder" 2>/dev/null && ls) | LC_ALL=C sort)
  [ "$actual" = "$expected" ] || fault "the install folder holds [$actual], not [$expected]"
  for file in $(cd "$expectedFiles" && ls); do
    cmp -s "$expectedFiles/$file" "$folder/$file" || fault "$file is not the package's"
  done
  # The licence and the third-party notices travel with the programs.
  for file in LICENSE.txt THIRD-PARTY-NOTICES.txt; do
    [ -s "$folder/$file" ] || fault "the install folder has no $file"
  done
  grep -q "CLI11" "$folder/THIRD-PARTY-NOTICES.txt" 2>/dev/null || fault "THIRD-PARTY-NOTICES.txt does not name CLI11"
  [ "$userLibrary" = yes ] && ! cmp -s "$sim" "$folder/DAVLUX.dll" && fault "the user's DAVLUX.dll changed"

  # Wine resolves the per-machine Start menu to the user's; Windows to the one of all users.
  local shortcuts
  mapfile -t shortcuts < <(find "$WINEPREFIX/drive_c" -iname '*.lnk' -path '*/Start Menu/Programs/*')
  if [ "${#shortcuts[@]}" -ne 1 ] || [ "$(basename "${shortcuts[0]}")" != Vorlix.lnk ]; then
    fault "Start-menu shortcuts [${shortcuts[*]}], not one Vorlix.lnk"
  else
    local info icon
    info=$(lnkinfo "${shortcuts[0]}" | tr -d '\r')
    grep -qxF "	Local path			: $windowsFolder\\vorlix.exe" <<<"$info" || fault "the shortcut's target: $info"
    grep -qxF "	Working directory		: $windowsFolder\\" <<<"$info" || fault "the shortcut's working folder: $info"
    icon=$(sed -n 's/^	Icon location			: //p' <<<"$info")
    icon=$(winepath --unix "$icon" 2>>"$log")
    cmp -s "$icon" "$expectedFiles/vorlix.ico" || fault "the shortcut's icon $icon is not vorlix.ico"
  fi

  # The event source of vorlix-cli.exe's entries, with its message table in that file.
  local source messageFile types
  [ -f "$expectedFiles/vorlix-cli.exe" ] && source=$(wine reg query "$eventSourcesKey\\Vorlix" /reg:64 2>>"$log" | tr -d '\r')
  messageFile=$(awk '$1 == "EventMessageFile" && $2 == "REG_SZ" { sub(/^ *[^ ]+ +[^ ]+ +/, ""); print }' <<<"$source")
  types=$(awk '$1 == "TypesSupported" && $2 == "REG_DWORD" { print $3 }' <<<"$source")
  if [ -f "$expectedFiles/vorlix-cli.exe" ]; then
    [ "$messageFile" = "$windowsFolder\\vorlix-cli.exe" ] || fault "the event source's message file: [$source]"
    [ "$types" = 0x7 ] || fault "the event source's types: [$source]"
  fi

  local entries
  entries=$(uninstall_entries "$uninstallKey")
  [ "$entries" = "$version|Vorlix maintainers" ] || fault "uninstall entries [$entries], not one of $version"
  entries=$(uninstall_entries "$otherUninstallKey")
  [ -z "$entries" ] || fault "uninstall entries in the other architecture's list: [$entries]"
}

# After removal: the prefix as it was before the first install, but for the user's DAVLUX.dll,
# which stays in the install folder, and the folder itself.
check_removed() {
  snapshot "$work/after"
  local leftFiles
  leftFiles=$(LC_ALL=C comm -13 "$work/before.files" "$work/after.files" | grep -v -x -F "$(installer_containers)")
  local relative=${folder#"$WINEPREFIX/drive_c"}
  [ "$leftFiles" = "$(printf '.%s\n.%s/DAVLUX.dll' "$relative" "$relative")" ] ||
    fault "left behind besides the user's DAVLUX.dll: [$leftFiles]"
  cmp -s "$sim" "$folder/DAVLUX.dll" || fault "the user's DAVLUX.dll did not stay as it was"
  local goneFiles
  goneFiles=$(LC_ALL=C comm -23 "$work/before.files" "$work/after.files")
  [ -z "$goneFiles" ] || fault "removed what it did not install: [$goneFiles]"
  local goneRegistry leftRegistry
  goneRegistry=$(LC_ALL=C comm -23 "$work/before.registry" "$work/after.registry")
  [ -z "$goneRegistry" ] || fault "registry lines removed that it did not write: [$goneRegistry]"
  leftRegistry=$(LC_ALL=C comm -13 "$work/before.registry" "$work/after.registry" |
    grep -v -x -F "$(installer_containers)")
  [ -z "$leftRegistry" ] || fault "registry lines left behind: [$leftRegistry]"
}

step="a fresh prefix"
wine wineboot --init </dev/null >>"$log" 2>&1
wineserver --wait
# The Application log holds other programs' sources on any Windows, so its key stays when the
# package's source goes; Wine's holds none, and its installer would remove the emptied key.
wine reg add "$eventSourcesKey\\Other" /v TypesSupported /t REG_DWORD /d 7 /f </dev/null >>"$log" 2>&1
wineserver --wait
wineserver --persistent </dev/null >>"$log" 2>&1 &
snapshot "$work/before"
version=$(product_version "$msi")
olderVersion=$(product_version "$older")
[ -n "$version" ] && [ -n "$olderVersion" ] || fault "no product version in the packages"

step="install"
msiexec /i "$msi" || fault "msiexec /i exited with $?"
check_installed "$files" "$version" no

step="start"
cp "$sim" "$folder/DAVLUX.dll"
[ "$arch" = x86 ] && bits=32 || bits=64
probed=0
timeout 120 wine "$probe" </dev/null >>"$log" 2>&1 || probed=$?
if [ "$probed" -eq "$bits" ]; then
  VORLIX_INSTALLED_PROGRAM="$windowsFolder\\vorlix.exe" wine "$driver" </dev/null 2>>"$log" ||
    fault "the installed vorlix.exe did not start and show its identity"
else
  echo "The installed vorlix.exe is not started: this machine cannot run $bits-bit Windows programs (the architecture probe did not start under Wine)."
fi

step="remove"
msiexec /x "$msi" || fault "msiexec /x exited with $?"
check_removed

step="install the older version"
msiexec /i "$older" || fault "msiexec /i exited with $?"
check_installed "$olderFiles" "$olderVersion" yes

step="upgrade"
msiexec /i "$msi" || fault "msiexec /i exited with $?"
check_installed "$files" "$version" yes

step="downgrade"
msiexec /i "$older" && fault "the older package installed over the newer one"
check_installed "$files" "$version" yes

step="remove after the upgrade"
msiexec /x "$msi" || fault "msiexec /x exited with $?"
check_removed

if [ "$faults" -ne 0 ]; then
  echo "$msi: $faults faults; Wine's output is in $log"
  exit 1
fi
echo "$msi: installs, starts, upgrades, refuses a downgrade and is removed as expected"
