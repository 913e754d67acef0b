#!/usr/bin/env bash
# The emulated environment in which the 32-bit Windows programs run: a private
# Debian root (debootstrap) in the build tree with 32-bit Wine, whose i386 code
# the kernel hands to the user-mode emulator qemu-i386 through binfmt_misc.
# 32-bit Wine cannot be installed beside the machine's own 64-bit Wine without
# taking over its loader, hence a root of its own; Debian 12's own emulator is
# too slow for Wine and crashes in it, hence the one from bookworm-backports,
# taken from inside the root. Everything comes from Debian's archive.
#   i386_root.sh make ROOT     makes the root, unless it is there (about 2 minutes)
#   i386_root.sh enter ROOT DIR
#                              mounts what the programs need (proc, sys, dev, the X
#                              sockets, DIR at its own path) and registers the emulator
#   i386_root.sh leave ROOT DIR
#                              undoes enter, whatever of it was done
set -euo pipefail
command=$1
root=$(realpath -m "$2")
mirror=http://deb.debian.org/debian
# The emulator's registration is the root's own, so that two build trees on one
# machine neither share one nor remove each other's: the kernel runs an i386
# program with the first registered, and each serves in either root.
handler_name=varnolt-i386-$(printf %s "$root" | md5sum | cut -c1-12)
handler=/proc/sys/fs/binfmt_misc/$handler_name
# The ELF header of an i386 executable, as the kernel's binfmt_misc matches it.
magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'

make_root() {
    [[ -f "$root/.complete" ]] && return
    echo "i386_root: making the emulated environment in $root"
    rm -rf "$root"
    mkdir -p "$(dirname "$root")"
    debootstrap --variant=minbase bookworm "$root" "$mirror" >/dev/null
    cat >"$root/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
deb $mirror bookworm-backports main
EOF
    in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }
    mount_system
    trap 'unmount_system' EXIT
    in_root dpkg --add-architecture i386
    in_root apt-get update -qq
    in_root apt-get install -y -qq --no-install-recommends wine wine32:i386 fonts-liberation fonts-dejavu-extra \
        >/dev/null
    in_root apt-get install -y -qq --no-install-recommends -t bookworm-backports qemu-user >/dev/null
    in_root apt-get clean
    unmount_system
    trap - EXIT
    touch "$root/.complete"
}

mounted() { mountpoint -q "$1"; }

mount_system() {
    for dir in proc sys dev; do
        mkdir -p "$root/$dir"
        mounted "$root/$dir" || mount --rbind "/$dir" "$root/$dir"
        mount --make-rslave "$root/$dir"
    done
}

unmount_system() {
    for dir in dev sys proc; do
        if mounted "$root/$dir"; then umount -R "$root/$dir" || umount -lR "$root/$dir"; fi
    done
}

enter() {
    local shared=$1
    mount_system
    mkdir -p "$root/tmp/.X11-unix" "$root$shared"
    mkdir -p -m 1777 /tmp/.X11-unix
    mounted "$root/tmp/.X11-unix" || mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
    mounted "$root$shared" || mount --bind "$shared" "$root$shared"
    if ! mounted /proc/sys/fs/binfmt_misc; then
        mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
        touch "$root/.binfmt-mounted"  # for leave to unmount it again
    fi
    # F: the kernel opens the emulator now, so that it serves inside the root too.
    [[ -e $handler ]] || echo ":$handler_name:M::$magic:$mask:$root/usr/bin/qemu-i386:F" \
        >/proc/sys/fs/binfmt_misc/register
}

leave() {
    local shared=$1
    if [[ -e $handler ]]; then echo -1 >"$handler"; fi
    if [[ -f "$root/.binfmt-mounted" ]]; then
        umount /proc/sys/fs/binfmt_misc || true
        rm -f "$root/.binfmt-mounted"
    fi
    for dir in "$root$shared" "$root/tmp/.X11-unix"; do
        if mounted "$dir"; then umount "$dir" || umount -l "$dir"; fi
    done
    unmount_system
}

case "$command" in
    make) make_root ;;
    enter) enter "$(realpath "$3")" ;;
    leave) leave "$(realpath "$3")" ;;
    *) echo "usage: i386_root.sh make|enter|leave ROOT [DIR]" >&2; exit 2 ;;
esac
