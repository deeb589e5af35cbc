#!/bin/bash
# vd4 pdf --libretto over 1,000 full cards beside plain vd4 pdf of the same cards: seconds,
# pages, the time ratio and the peak memory (RSS) of each run.
# Usage: bench/cli_libretto.sh [BUILD_DIR] [N]   (default: build, 1000)
set -euo pipefail
radice=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$radice/build}" && pwd)
n=${2:-1000}
cmake --build "$build" --target vd4 cli_schede >/dev/null
vd4=$build/src/cli/vd4
command -v pdfinfo >/dev/null || { echo "pdfinfo (poppler-utils) is needed" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time (time) is needed" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$build/bench/cli_schede" piene "$n" "$tmp"
cd "$tmp"
printf 'Il catalogo delle esperienze.\n\nUn secondo paragrafo.\n' >intro.txt

# Seconds and peak RSS in KiB of one run: "seconds kib".
misura() {
    local t0 t1
    t0=$(date +%s.%N)
    /usr/bin/time -f %M -o rss.txt "$@" 2>/dev/null || exit $?
    t1=$(date +%s.%N)
    awk -v a="$t0" -v b="$t1" -v m="$(cat rss.txt)" 'BEGIN { print b - a, m }'
}

read -r t_pdf m_pdf < <(misura "$vd4" pdf -o tutte.pdf -- scheda_*.vd4)
read -r t_lib m_lib < <(misura "$vd4" pdf --libretto --introduzione intro.txt -o libretto.pdf \
    -- scheda_*.vd4)
p_pdf=$(pdfinfo tutte.pdf | awk '/^Pages:/ { print $2 }')
p_lib=$(pdfinfo libretto.pdf | awk '/^Pages:/ { print $2 }')

awk -v n="$n" -v a="$t_pdf" -v b="$t_lib" -v pa="$p_pdf" -v pb="$p_lib" -v ma="$m_pdf" \
    -v mb="$m_lib" 'BEGIN {
    printf "vd4 pdf, %d full cards: %.2f s, %d pages, peak RSS %.1f MiB\n", n, a, pa, ma / 1024
    printf "vd4 pdf --libretto, same cards: %.2f s, %d pages, peak RSS %.1f MiB\n", b, pb, mb / 1024
    printf "time ratio libretto / pdf: %.2f\n", b / a
}'
