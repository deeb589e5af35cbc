#!/usr/bin/env bash
# Installs the Debian packages the project needs (only those missing), then configures and
# builds incrementally in build/. Shared by run.sh and test.sh.
# Usage: prepara.sh [TARGET...]   (no target: everything, tests and benchmarks included)
set -euo pipefail
cd "$(dirname "$0")/.."

PACCHETTI=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n fonts-liberation
    libgtest-dev libgmock-dev libbenchmark-dev
    clang-14 libclang-rt-14-dev clang-format-14
    xvfb xauth poppler-utils libqpdf-dev zlib1g-dev
    desktop-file-utils appstream dpkg-dev man-db file shared-mime-info libxml2-utils
    lintian xdg-utils libfile-mimeinfo-perl time
    libxlsxwriter-dev qpdf tidy chromium python3
    openbox xdotool xclip x11-xserver-utils dbus-x11 dbus-daemon at-spi2-core python3-pyatspi python3-xlib
    libhunspell-dev hunspell-it
)
if [ "${VENDRISA_PACCHETTI_EXTRA:-}" != "" ]; then
    read -r -a extra <<<"$VENDRISA_PACCHETTI_EXTRA"
    PACCHETTI+=("${extra[@]}")
fi

mancanti=()
for p in "${PACCHETTI[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        mancanti+=("$p")
    fi
done
if [ ${#mancanti[@]} -gt 0 ]; then
    echo "Installo i pacchetti mancanti: ${mancanti[*]}"
    SUDO=
    [ "$(id -u)" -ne 0 ] && SUDO=sudo
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${mancanti[@]}"
fi

if [ ! -f build/CMakeCache.txt ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
obiettivi=()
for o in "$@"; do
    obiettivi+=(--target "$o")
done
cmake --build build -j "$(nproc)" "${obiettivi[@]}"
