#!/bin/bash
# Peak memory of vd4 make against the size of its JSON input, for three shapes of card:
# a memo of many lines of ordinary length, one very long line, and many empty lines
# (the worst case: each line of a card costs a string of its own, whatever its length).
# Usage: bench/cli_make_memoria.sh [BUILD_DIR] [MB]   (default: build, 40)
set -euo pipefail
radice=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$radice/build}" && pwd)
mb=${2:-40}
cmake --build "$build" --target vd4 >/dev/null
vd4=${VD4:-$build/src/cli/vd4}
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
byte=$((mb * 1000 * 1000))

# Each shape: a memo whose lines are the given text, repeated until the JSON is about $byte long.
genera() { # file text-of-a-line
    awk -v n="$byte" -v t="$2" 'BEGIN {
        printf "{\"ETitolo\":\"Prova\",\"MDescriz\":["
        scritti = 30; primo = 1
        while (scritti < n) {
            if (!primo) printf ","
            printf "\"%s\"", t; scritti += length(t) + 3; primo = 0
        }
        printf "]}\n"
    }' >"$1"
}
genera "$tmp/righe.json" "Descrizione dell'esperienza svolta in classe"
genera "$tmp/corte.json" ""
awk -v n="$byte" 'BEGIN {
    printf "{\"ETitolo\":\"Prova\",\"MDescriz\":[\""
    riga = sprintf("%1000s", ""); gsub(/ /, "a", riga)
    for (i = 0; i < n / 1000; ++i) printf "%s", riga
    printf "\"]}\n"
}' >"$tmp/lunga.json"

printf "%-44s %10s %12s %14s %8s\n" shape "JSON MB" "peak RSS MB" "bytes per MB" ratio
for forma in righe lunga corte; do
    f=$tmp/$forma.json
    dimensione=$(stat -c %s "$f")
    rm -f "$tmp/uscita.vd4"
    picco_kib=$(/usr/bin/time -f %M "$vd4" make "$tmp/uscita.vd4" <"$f" 2>&1 >/dev/null | tail -n 1)
    "$vd4" check "$tmp/uscita.vd4" >/dev/null || { echo "vd4 make did not make the card" >&2; exit 1; }
    case $forma in
        righe) nome="lines of 44 characters" ;;
        lunga) nome="one line of the whole size" ;;
        corte) nome="empty lines (worst case)" ;;
    esac
    awk -v n="$nome" -v d="$dimensione" -v p="$picco_kib" 'BEGIN {
        printf "%-44s %10.1f %12.1f %14.0f %8.2f\n", n, d / 1e6, p * 1024 / 1e6, p * 1024 / (d / 1e6), p * 1024 / d
    }'
done
