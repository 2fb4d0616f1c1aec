#!/bin/sh
# The package's postinst and postrm, run as dpkg runs them, each in a private mount namespace
# whose /run shows udev running (its control socket there) or not. udevadm is a stand-in that
# logs its arguments and fails. The scripts must reload the rules and replay the USB events
# after install and removal only where udev runs, and succeed either way.
# Usage: MaintainerScriptsTest.sh PACKAGE.deb
set -eu
deb="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

if ! unshare --mount true 2>/dev/null; then
  echo "no private mount namespace here: skipped"
  exit 77
fi

dpkg-deb --control "$deb" "$work/control"
mkdir "$work/bin"
cat > "$work/bin/udevadm" <<'FAKE'
#!/bin/sh
echo "$*" >> "$UDEVADM_LOG"
exit 1
FAKE
chmod +x "$work/bin/udevadm"

reload="control --reload-rules
trigger --subsystem-match=usb --action=change"
failures=0

# check SCRIPT ARGUMENT UDEV_RUNNING EXPECTED_CALLS
check() {
  log="$work/calls"
  : > "$log"
  status=0
  UDEVADM_LOG="$log" PATH="$work/bin:$PATH" unshare --mount sh -c '
    mount -t tmpfs tmpfs /run
    if [ "$2" = yes ]; then
      mkdir /run/udev
      perl -MIO::Socket::UNIX -e "IO::Socket::UNIX->new(Type => SOCK_STREAM(), Local => q(/run/udev/control), Listen => 1) or die"
    fi
    exec "$0" "$1"' "$work/control/$1" "$2" "$3" > "$work/output" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    echo "FAIL: $1 $2 with udev running=$3 exited $status: $(cat "$work/output")"
    failures=$((failures + 1))
  elif [ "$(cat "$log")" != "$4" ]; then
    echo "FAIL: $1 $2 with udev running=$3 called udevadm with [$(cat "$log")], expected [$4]"
    failures=$((failures + 1))
  else
    echo "ok: $1 $2 with udev running=$3"
  fi
}

check postinst configure yes "$reload"
check postinst configure no ""
check postrm remove yes "$reload"
check postrm remove no ""
check postrm purge yes "$reload"
check postrm purge no ""
check postrm upgrade yes ""

[ "$failures" -eq 0 ]
