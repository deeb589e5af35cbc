#!/bin/bash
# vd4 pdf over 1,000 full cards (every field at its limit, memos 2000/500/500 characters):
# seconds and pages per second; then the whole run for one full card.
# Usage: bench/cli_pdf.sh [BUILD_DIR] [N]   (default: build, 1000)
set -euo pipefail
radice=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$radice/build}" && pwd)
n=${2:-1000}
cmake --build "$build" --target vd4 cli_schede >/dev/null
vd4=$build/src/cli/vd4
command -v pdfinfo >/dev/null || { echo "pdfinfo (poppler-utils) is needed" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$build/bench/cli_schede" piene "$n" "$tmp"
cd "$tmp"

secondi() {
    local t0 t1
    t0=$(date +%s.%N)
    "$@" || exit $?
    t1=$(date +%s.%N)
    awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }'
}

t_tutte=$(secondi "$vd4" pdf -o tutte.pdf -- scheda_*.vd4 2>avvisi.txt)
pagine=$(pdfinfo tutte.pdf | awk '/^Pages:/ { print $2 }')
t_una=$(secondi "$vd4" pdf -o una.pdf -- scheda_00001.vd4)
pagine_una=$(pdfinfo una.pdf | awk '/^Pages:/ { print $2 }')

awk -v n="$n" -v t="$t_tutte" -v p="$pagine" -v b="$(stat -c %s tutte.pdf)" \
    -v u="$t_una" -v pu="$pagine_una" -v a="$(wc -l <avvisi.txt)" 'BEGIN {
    printf "vd4 pdf, %d full cards: %.2f s, %d pages, %.1f pages/s, %.1f cards/s, PDF %d bytes\n", n, t, p, p / t, n / t, b
    printf "third-page warnings: %d\n", a
    printf "vd4 pdf, one full card: %.3f s (%d pages, whole process)\n", u, pu
}'
