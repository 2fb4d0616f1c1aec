#!/usr/bin/env bash
# The emulated 32-bit Windows test machine: a small Debian 12 guest with 32-bit Wine, made from
# Debian's packages alone (debootstrap into a folder, turned into an ext4 image; the guest's own
# kernel and initramfs from its linux-image-amd64), booted with qemu-system-x86_64 under software
# emulation, for a machine whose own processor cannot run 32-bit x86 code.
#
#   scripts/x86-vm.sh image            makes the guest image, unless the cache holds it
#   scripts/x86-vm.sh run CMD [ARG...]  boots the guest, runs CMD in it, as root, in the current
#                                      folder, and exits with CMD's exit status; CMD has the
#                                      guest's environment (`env NAME=VALUE ...` sets more)
#
# The guest sees the whole source tree at the same absolute path as the host, so that a build's
# tests find its files where its ctest files name them; CMD's output comes back through a second
# shared folder, line by line, with its exit status. The guest has no network.
#
#   VORLIX_X86_VM_DIR      the cache: images, kernels, the last run's files
#                          (default: the x86 build folder's x86-vm/)
#   VORLIX_X86_VM_TIMEOUT  seconds a run may take before the machine is stopped (default 3600)
#   VORLIX_X86_VM_MIRROR   the Debian archive the image is made from (default: deb.debian.org)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/scripts/windows-arch.sh"
vm_dir="${VORLIX_X86_VM_DIR:-$(windows_build_dir x86)/x86-vm}"
mirror="${VORLIX_X86_VM_MIRROR:-http://deb.debian.org/debian}"
security_mirror="${mirror%/debian}/debian-security"

# What the guest holds besides Debian's minimal base: its kernel, and what the x86 build's tests
# call (tests/win32/, scripts/wine-session.sh, scripts/test-windows.sh).
guest_packages=(
  linux-image-amd64 initramfs-tools zstd kmod
  cmake xvfb xauth
  wine wine32 wine64 fonts-wine
  msitools wixl liblnk-utils
  python3 python3-pefile librsvg2-bin binutils-mingw-w64-i686
)

spare_megabytes=6144

# The guest's first process: mounts what it needs and the two shared folders, runs the host's
# command, leaves its exit status beside its output, and switches the machine off.
guest_init() {
  cat <<'EOF'
#!/bin/bash
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root USER=root LANG=C.UTF-8
mount -o remount,rw /
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev 2>/dev/null
mkdir -p /dev/pts /dev/shm
mount -t devpts devpts /dev/pts
mount -t tmpfs tmpfs /dev/shm
mount -t tmpfs tmpfs /run
rm -rf /tmp/* /tmp/.[!.]* 2>/dev/null
hostname vorlix-x86
ip link set lo up 2>/dev/null
modprobe 9pnet_virtio
modprobe 9p
mkdir -p /host-run
mount -t 9p -o trans=virtio,version=9p2000.L,msize=524288 vorlix-run /host-run
tree="$(cat /host-run/tree)"
mkdir -p "$tree"
# Wine maps the programs' files into memory: without the page cache, the pages of a program on
# 9p read wrong and the program faults at its first instruction.
mount -t 9p -o trans=virtio,version=9p2000.L,msize=524288,cache=loose vorlix-tree "$tree"
status=0
bash /host-run/command >/host-run/output.log 2>&1 </dev/null || status=$?
echo "$status" >/host-run/status.tmp
mv /host-run/status.tmp /host-run/status
sync
umount "$tree" /host-run
mount -o remount,ro /
echo o >/proc/sysrq-trigger
sleep 60
EOF
}

# The cache key: whatever changes what the image holds.
image_key() {
  { printf '%s\n' bookworm "$spare_megabytes" "${guest_packages[@]}"; guest_init; declare -f make_rootfs; } |
    sha256sum | cut -c1-16
}

# debootstrap, then the kernel with a small initramfs (only the modules that find the root disk,
# zstd), then 32-bit Wine and the test tools, all from the archive, into folder $1.
make_rootfs() {
  local rootfs="$1"
  debootstrap --variant=minbase bookworm "$rootfs" "$mirror"
  cat >"$rootfs/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb $security_mirror bookworm-security main
EOF
  # No service starts inside the folder while packages install.
  printf '#!/bin/sh\nexit 101\n' >"$rootfs/usr/sbin/policy-rc.d"
  chmod +x "$rootfs/usr/sbin/policy-rc.d"
  mkdir -p "$rootfs/etc/initramfs-tools/conf.d" "$rootfs/etc/initramfs-tools/hooks"
  printf 'MODULES=list\nCOMPRESS=zstd\n' >"$rootfs/etc/initramfs-tools/conf.d/vorlix"
  cat >"$rootfs/etc/initramfs-tools/hooks/vorlix" <<'EOF'
#!/bin/sh
[ "$1" = prereqs ] && exit 0
. /usr/share/initramfs-tools/hook-functions
force_load virtio_pci
force_load virtio_blk
force_load ext4
EOF
  chmod +x "$rootfs/etc/initramfs-tools/hooks/vorlix"
  chroot "$rootfs" dpkg --add-architecture i386
  mount -t proc proc "$rootfs/proc"
  mount --bind /dev "$rootfs/dev"
  mount -t sysfs sysfs "$rootfs/sys"
  local status=0
  (
    export DEBIAN_FRONTEND=noninteractive LANG=C.UTF-8
    chroot "$rootfs" apt-get update -qq
    chroot "$rootfs" apt-get install -y -qq --no-install-recommends "${guest_packages[@]}"
    chroot "$rootfs" apt-get clean
  ) || status=$?
  umount "$rootfs/sys" "$rootfs/dev" "$rootfs/proc"
  [ "$status" -eq 0 ] || return "$status"
  rm -rf "$rootfs"/var/lib/apt/lists/* "$rootfs/usr/sbin/policy-rc.d"
  guest_init >"$rootfs/vorlix-guest-init"
  chmod +x "$rootfs/vorlix-guest-init"
  # The Wine prefixes live on the guest's disk, not its RAM-backed folders.
  mkdir -p "$rootfs/var/lib/vorlix"
  echo vorlix-x86 >"$rootfs/etc/hostname"
}

make_image() {
  local key="$1" work="$vm_dir/making"
  local started=$SECONDS
  echo "x86 machine: making the guest image $key from Debian's packages (a few minutes, once)"
  [ -d "$work/rootfs/proc" ] && umount -R "$work/rootfs/proc" "$work/rootfs/dev" "$work/rootfs/sys" 2>/dev/null || true
  rm -rf "$work"
  mkdir -p "$work"
  make_rootfs "$work/rootfs" >"$work/make.log" 2>&1 || {
    tail -30 "$work/make.log"
    echo "x86 machine: making the guest image failed; the log is $work/make.log" >&2
    return 1
  }
  cp "$work"/rootfs/boot/vmlinuz-* "$work/vmlinuz"
  cp "$work"/rootfs/boot/initrd.img-* "$work/initrd"
  # The files' size and room for the Wine prefixes (over 1 GB each) and the tests' files; the
  # image is a sparse file, so the room takes host disk only as it fills.
  local megabytes
  megabytes=$(( $(du -sm "$work/rootfs" | cut -f1) + spare_megabytes ))
  mke2fs -q -t ext4 -L vorlix-x86 -d "$work/rootfs" "$work/disk.ext4" "${megabytes}M"
  rm -rf "$work/rootfs"
  rm -rf "${vm_dir:?}/image-"*
  mkdir -p "$vm_dir/image-$key"
  mv "$work/vmlinuz" "$work/initrd" "$work/disk.ext4" "$vm_dir/image-$key/"
  mv "$work/make.log" "$vm_dir/image-$key/"
  rm -rf "$work"
  echo "x86 machine: image made in $((SECONDS - started)) s"
}

ensure_image() {
  image="$vm_dir/image-$(image_key)"
  [ -f "$image/disk.ext4" ] || make_image "$(image_key)"
}

machine=
tailer=
stop_machine() {
  if [ -n "$machine" ]; then
    kill -TERM "$machine" 2>/dev/null || true
    wait "$machine" 2>/dev/null || true
    machine=
  fi
  if [ -n "$tailer" ]; then
    kill "$tailer" 2>/dev/null || true
    wait "$tailer" 2>/dev/null || true
    tailer=
  fi
}

# Boots the guest on the image, which keeps what the runs leave on the guest's disk (the Wine
# prefixes), and runs the command in the current folder.
run_in_guest() {
  case "$root" in
    *[!A-Za-z0-9/._-]*) echo "x86 machine: the tree's path '$root' has characters the guest's mount cannot take" >&2; return 1 ;;
  esac
  local run="$vm_dir/run" timeout="${VORLIX_X86_VM_TIMEOUT:-3600}"
  rm -rf "$run"
  mkdir -p "$run"
  echo "$root" >"$run/tree"
  {
    echo 'set -e'
    echo 'echo "x86 machine: up in $(cut -d" " -f1 /proc/uptime) s"'
    printf 'cd %q\n' "$PWD"
    printf 'exec'
    printf ' %q' "$@"
    echo
  } >"$run/command"
  : >"$run/output.log"
  local started=$SECONDS status=0
  tail -n +1 -F "$run/output.log" 2>/dev/null &
  tailer=$!
  # One run at a time on an image.
  exec {lock}>>"$image/disk.ext4"
  flock "$lock"
  # The machine goes down with this script: a caller that stops it (Ctrl-C, a kill, a CI
  # limit) leaves no emulator running on the image. timeout passes the signal on to qemu.
  trap stop_machine EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  trap 'exit 129' HUP
  timeout --kill-after=10 "$timeout" \
    qemu-system-x86_64 -machine q35 -accel tcg -m 2048 -smp 2 \
      -nodefaults -no-user-config -display none -no-reboot -nic none \
      -serial "file:$run/console.log" \
      -kernel "$image/vmlinuz" -initrd "$image/initrd" \
      -append "console=ttyS0 quiet panic=1 root=/dev/vda rw init=/vorlix-guest-init" \
      -drive "file=$image/disk.ext4,format=raw,if=virtio" \
      -virtfs "local,path=$run,mount_tag=vorlix-run,security_model=none" \
      -virtfs "local,path=$root,mount_tag=vorlix-tree,security_model=none" &
  machine=$!
  wait "$machine" || status=$?
  machine=
  sleep 1
  stop_machine
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "x86 machine: stopped after ${timeout} s (VORLIX_X86_VM_TIMEOUT); its console is $run/console.log" >&2
    return 124
  fi
  if [ ! -f "$run/status" ]; then
    echo "x86 machine: the guest stopped without the command's exit status; its console is $run/console.log" >&2
    tail -20 "$run/console.log" >&2 || true
    return 1
  fi
  echo "x86 machine: run took $((SECONDS - started)) s"
  return "$(cat "$run/status")"
}

case "${1:-}" in
  image)
    ensure_image
    echo "x86 machine: image $image"
    ;;
  run)
    shift
    [ $# -gt 0 ] || { echo "usage: $0 run CMD [ARG...]" >&2; exit 2; }
    ensure_image
    run_in_guest "$@"
    ;;
  *)
    echo "usage: $0 image | run CMD [ARG...]" >&2
    exit 2
    ;;
esac
