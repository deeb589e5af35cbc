#!/bin/bash
# vd4 make and vd4 make -d fed one JSON line of MB megabytes (a memo line of that length;
# default 300, past the 256 MB limit of a card's JSON): exit code, message, seconds and peak
# memory (RSS). Over the limit the line is refused while it is read, so the peak stays near
# the limit whatever the line's length; make -d then reads the next line.
# Usage: bench/cli_make_enorme.sh [BUILD_DIR] [MB]   (default: build, 300)
set -euo pipefail
radice=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$radice/build}" && pwd)
mb=${2:-300}
cmake --build "$build" --target vd4 >/dev/null
vd4=${VD4:-$build/src/cli/vd4}
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
awk -v n="$((mb * 1000))" 'BEGIN {
    printf "{\"ETitolo\":\"Prova\",\"MDescriz\":[\""
    riga = sprintf("%1000s", ""); gsub(/ /, "a", riga)
    for (i = 0; i < n; ++i) printf "%s", riga
    printf "\"]}\n{\"ETitolo\":\"dopo\"}\n"
}' >"$tmp/ingresso.json"
head -n 1 "$tmp/ingresso.json" >"$tmp/una.json"

misura() { # name, input, command...
    local nome=$1 ingresso=$2
    shift 2
    local esito=0
    /usr/bin/time -o "$tmp/tempo" -f "%e %M" "$@" <"$ingresso" >"$tmp/out" 2>"$tmp/err" || esito=$?
    read -r secondi picco < <(tail -n 1 "$tmp/tempo")
    awk -v n="$nome" -v e="$esito" -v s="$secondi" -v p="$picco" 'BEGIN {
        printf "%-8s exit %d, %.2f s, peak RSS %.0f MB\n", n, e, s, p * 1024 / 1e6
    }'
    sed 's/^/    /' "$tmp/err" "$tmp/out"
}
echo "one JSON line of $(stat -c %s "$tmp/una.json") bytes"
misura make "$tmp/una.json" "$vd4" make "$tmp/uscita.vd4"
misura "make -d" "$tmp/ingresso.json" "$vd4" make -d "$tmp/cartella"
