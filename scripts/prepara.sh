#!/usr/bin/env bash
# Installs the Debian packages the project needs (only those missing), then configures and
# builds incrementally in build/. Shared by run.sh and test.sh.
# Usage: prepara.sh [TARGET...]          everything: tests, benchmarks and their tools included
#        prepara.sh --editor [TARGET...] only what building and running the editor needs
#        prepara.sh --elenco             prints the whole package list, one a line
# The same names hold on Debian 12 and Debian 13: no package here carries a version.
set -euo pipefail
cd "$(dirname "$0")/.."

# Building the editor and vd4, and running the editor: its translations, fonts, dictionary.
PACCHETTI_EDITOR=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n fonts-liberation
    zlib1g-dev libxlsxwriter-dev libminizip-dev
    libhunspell-dev hunspell-it libcups2-dev
)
# The tests, the benchmarks, the fuzzing and the format check, and every program they call.
PACCHETTI_PROVE=(
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-dev clang-format
    xvfb xauth poppler-utils libqpdf-dev qpdf mupdf-tools
    desktop-file-utils appstream dpkg-dev man-db file shared-mime-info libxml2-utils
    lintian xdg-utils libfile-mimeinfo-perl time acl attr
    tidy chromium python3 nodejs npm
    openbox xdotool xclip x11-xserver-utils dbus-x11 dbus-daemon at-spi2-core python3-pyatspi python3-xlib
    icewm qt6ct qt6-gtk-platformtheme sway wtype grim wl-clipboard xwayland qt6-wayland
    cups-daemon cups-client cups-filters
)

editor=0
case "${1:-}" in
--elenco)
    printf '%s\n' "${PACCHETTI_EDITOR[@]}" "${PACCHETTI_PROVE[@]}"
    exit 0
    ;;
--editor)
    editor=1
    shift
    ;;
esac

PACCHETTI=("${PACCHETTI_EDITOR[@]}")
[ "$editor" -eq 1 ] || PACCHETTI+=("${PACCHETTI_PROVE[@]}")
if [ "${VENDRISA_PACCHETTI_EXTRA:-}" != "" ]; then
    read -r -a extra <<<"$VENDRISA_PACCHETTI_EXTRA"
    PACCHETTI+=("${extra[@]}")
fi

mancanti=()
for p in "${PACCHETTI[@]}"; do
    # A Node.js from elsewhere (NodeSource's package is also named nodejs) brings its own npm,
    # with which Debian's npm conflicts.
    if [ "$p" = npm ] && command -v npm >/dev/null; then
        continue
    fi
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

# Configure whenever the build folder is not complete: a configure that failed leaves a cache
# without build.ninja behind, and the next run must configure again, not stop at ninja.
# The editor alone is configured without tests and benchmarks, whose packages it did not
# install; the whole suite turns them on in whatever build folder it finds.
opzioni=()
if [ "$editor" -eq 0 ]; then
    opzioni=(-DVENDRISA_TESTS=ON -DVENDRISA_BENCH=ON)
elif [ ! -f build/CMakeCache.txt ]; then
    opzioni=(-DVENDRISA_TESTS=OFF -DVENDRISA_BENCH=OFF)
fi
if [ ! -f build/build.ninja ] || [ ! -f build/CMakeCache.txt ] ||
    { [ "$editor" -eq 0 ] && grep -qE '^VENDRISA_(TESTS|BENCH):BOOL=OFF' build/CMakeCache.txt; }; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${opzioni[@]}"
fi
obiettivi=()
for o in "$@"; do
    obiettivi+=(--target "$o")
done
cmake --build build -j "$(nproc)" "${obiettivi[@]}"
