#!/bin/bash
# vd4 pdf against an office suite converting the same text to PDF, on 100 and 1,000 full
# cards (every field at its limit, memos 2000/500/500 characters): seconds, peak memory of
# vd4, and the ratio. The office suite is LibreOffice headless (Debian's
# libreoffice-writer-nogui); without it the ratio is skipped and said so.
# Usage: bench/pdf_contro_office.sh [BUILD_DIR] [N...]   (default: build, 100 1000)
set -euo pipefail
radice=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$radice/build}" && pwd)
shift || true
quante=("$@")
[ ${#quante[@]} -gt 0 ] || quante=(100 1000)
cmake --build "$build" --target vd4 cli_schede >/dev/null
vd4=$build/src/cli/vd4

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
office=$(command -v soffice || true)
if [ -z "$office" ]; then
    echo "soffice not installed (Debian: libreoffice-writer-nogui): the office ratio is skipped"
else
    # The office suite's profile is made once, outside the timed runs. soffice without its
    # word processor (libreoffice-core-nogui alone) starts, answers "source file could not be
    # loaded" and exits 0: only a PDF written says that it converts.
    profilo="file://$tmp/profilo"
    printf 'x\n' >"$tmp/prima.txt"
    "$office" -env:UserInstallation="$profilo" --headless --convert-to pdf --outdir "$tmp" \
        "$tmp/prima.txt" >/dev/null 2>&1 || true
    if [ ! -s "$tmp/prima.pdf" ]; then
        echo "soffice cannot convert text to PDF (Debian: libreoffice-writer-nogui):" \
            "the office ratio is skipped"
        office=
    fi
fi

secondi() {
    local t0 t1
    t0=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
    t1=$(date +%s.%N)
    awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }'
}

for n in "${quante[@]}"; do
    cartella="$tmp/schede_$n"
    mkdir -p "$cartella"
    "$build/bench/cli_schede" piene "$n" "$cartella"
    # The same text for the office suite: every value and memo line of each card, one card
    # per page.
    "$vd4" json -- "$cartella"/scheda_*.vd4 | /usr/bin/python3 -c '
import json, sys
primo = True
for riga in sys.stdin:
    scheda = json.loads(riga)
    if not primo:
        sys.stdout.write("\f")
    primo = False
    campi = {k: v for k, v in scheda.items() if k != "file"}
    for nome, valore in campi.items():
        if isinstance(valore, list):
            sys.stdout.write("\n".join(valore) + "\n")
        elif isinstance(valore, str):
            sys.stdout.write(valore + "\n")
' >"$tmp/testo_$n.txt"

    t_vd4=$(secondi "$vd4" pdf -o "$tmp/vd4_$n.pdf" -- "$cartella"/scheda_*.vd4)
    /usr/bin/time -f '%M' -o "$tmp/picco" "$vd4" pdf -o "$tmp/vd4_$n.pdf" -- "$cartella"/scheda_*.vd4 \
        >/dev/null 2>&1
    picco=$(tail -n 1 "$tmp/picco")
    printf 'vd4 pdf, %d cards: %.3f s, peak %s KiB\n' "$n" "$t_vd4" "$picco"
    if [ -n "$office" ]; then
        t_off=$(secondi "$office" -env:UserInstallation="$profilo" --headless --convert-to pdf \
            --outdir "$tmp/office_$n" "$tmp/testo_$n.txt")
        # Timed only if it converted: one page per card at least.
        pagine=$(pdfinfo "$tmp/office_$n/testo_$n.pdf" 2>/dev/null | awk '/^Pages:/ { print $2 }')
        if [ -z "$pagine" ] || [ "$pagine" -lt "$n" ]; then
            echo "the office suite wrote no PDF of $n pages for $n cards" >&2
            exit 1
        fi
        printf 'office suite, same text: %.3f s, %d pages\n' "$t_off" "$pagine"
        awk -v a="$t_off" -v b="$t_vd4" -v n="$n" \
            'BEGIN { printf "ratio office/vd4 on %d cards: %.1f\n", n, a / b }'
    fi
done
