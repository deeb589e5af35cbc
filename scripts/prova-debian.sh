#!/usr/bin/env bash
# Runs a command of the project (default: ./test.sh) in a fresh Debian system of the given
# release, 12 ("bookworm") or 13 ("trixie"), from any machine with debootstrap: what a new
# user of that release gets. scripts/prova-debian13.sh is this for Debian 13.
#
# Usage (as root): scripts/prova-debian.sh 12|13 [--nuova-base] [COMMAND [ARG...]]
#   scripts/prova-debian.sh 13                    the whole suite on Debian 13
#   scripts/prova-debian.sh 12 ./run.sh --version the editor's build and start on Debian 12
#
# The first run makes a minimal system with debootstrap and keeps it as a tarball in
# build/debianN/base.tar (--nuova-base makes it again). Every run unpacks that tarball into
# build/debianN/radice, so each starts from a system that has only debootstrap's packages;
# the packages apt downloads are kept in build/debianN/archivi, so later runs do not download
# them again. The committed state of the repository (HEAD, not the work tree) is cloned into
# the system, /proc, /sys and /dev are bind-mounted (with a /dev/shm of its own), the command
# runs there as root, and everything is unmounted when it ends, however it ends. The mirror
# is the one this machine's apt uses (VENDRISA_MIRROR sets another).
set -euo pipefail
cd "$(dirname "$0")/.."

case "${1:-}" in
12) release=12 suite=bookworm ;;
13) release=13 suite=trixie ;;
*)
    echo "uso: prova-debian.sh 12|13 [--nuova-base] [COMANDO [ARGOMENTI...]]" >&2
    exit 2
    ;;
esac
shift
if [ "$(id -u)" -ne 0 ]; then
    echo "prova-debian.sh: serve root (debootstrap, chroot e mount)" >&2
    exit 2
fi
nuova_base=0
if [ "${1:-}" = --nuova-base ]; then
    nuova_base=1
    shift
fi
[ $# -gt 0 ] || set -- ./test.sh

for programma in debootstrap chroot mount umount git tar; do
    if ! command -v "$programma" >/dev/null; then
        echo "prova-debian.sh: manca $programma (apt-get install debootstrap)" >&2
        exit 2
    fi
done

cartella="$PWD/build/debian$release"
base="$cartella/base.tar"
radice="$cartella/radice"
archivi="$cartella/archivi"
mkdir -p "$cartella" "$archivi"

# The mirror of this machine's own Debian sources, so that a machine behind its own mirror
# needs nothing more.
specchio() {
    if [ -n "${VENDRISA_MIRROR:-}" ]; then
        echo "$VENDRISA_MIRROR"
        return
    fi
    local f
    for f in /etc/apt/sources.list.d/*.sources /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        case "$f" in
        *.sources)
            awk '/^URIs:/ { for (i = 2; i <= NF; i++) if ($i !~ /security/) { print $i; exit } }' "$f"
            ;;
        *)
            awk '$1 == "deb" && $0 !~ /security/ { for (i = 2; i <= NF; i++) if ($i ~ /^https?:/) { print $i; exit } }' "$f"
            ;;
        esac
    done | head -n 1
}
mirror="$(specchio)"
if [ -z "$mirror" ]; then
    echo "prova-debian.sh: nessun archivio Debian nelle sorgenti di apt; VENDRISA_MIRROR=URL" >&2
    exit 2
fi

montati=()
smonta() {
    local i
    for ((i = ${#montati[@]} - 1; i >= 0; i--)); do
        umount -l "${montati[i]}" 2>/dev/null || true
    done
    montati=()
}
trap smonta EXIT
monta() { # bind SOURCE TARGET [read-only]
    mkdir -p "$2"
    mount --bind "$1" "$2"
    montati+=("$2")
    if [ "${3:-}" = ro ]; then
        mount -o remount,bind,ro "$2"
    fi
}

svuota_radice() {
    # Never remove through a mount that is still there.
    if grep -q " $radice/" /proc/mounts; then
        echo "prova-debian.sh: $radice ha ancora dei mount; smontali prima" >&2
        exit 2
    fi
    rm -rf --one-file-system "$radice"
}

if [ "$nuova_base" -eq 1 ] || [ ! -s "$base" ]; then
    echo "== debootstrap $suite da $mirror"
    svuota_radice
    debootstrap --variant=minbase --include=ca-certificates "$suite" "$radice" "$mirror"
    tar -C "$radice" -cf "$base.tmp" .
    mv "$base.tmp" "$base"
fi

svuota_radice
mkdir -p "$radice"
tar -C "$radice" -xf "$base"

# Services are not started inside the system; the tests start what they need themselves.
printf '#!/bin/sh\nexit 101\n' >"$radice/usr/sbin/policy-rc.d"
chmod 755 "$radice/usr/sbin/policy-rc.d"
cat /etc/resolv.conf >"$radice/etc/resolv.conf" 2>/dev/null || true
# Keep what apt downloads across runs.
echo 'Binary::apt::APT::Keep-Downloaded-Packages "true";' >"$radice/etc/apt/apt.conf.d/99vendrisa-archivi"

git clone -q . "$radice/work/vendrisa"

monta /proc "$radice/proc"
monta /sys "$radice/sys" ro
monta /dev "$radice/dev"
[ -d /dev/pts ] && monta /dev/pts "$radice/dev/pts"
# /dev/shm is a file system of its own on a real system, which a bind of /dev does not carry:
# without it, shm_open fails for everyone but root (sway's wlroots then crashes on the first
# keyboard). A private one, as a booted system has.
mkdir -p "$radice/dev/shm"
mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$radice/dev/shm"
montati+=("$radice/dev/shm")
monta "$archivi" "$radice/var/cache/apt/archives"

comando=$(printf '%q ' "$@")
echo "== Debian $release: $comando"
esito=0
chroot "$radice" /usr/bin/env -i HOME=/root USER=root LOGNAME=root TERM="${TERM:-dumb}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 CI="${CI:-}" \
    /bin/bash -c "cd /work/vendrisa && $comando" || esito=$?
smonta
echo "== Debian $release: $comando -> codice $esito"
exit "$esito"
