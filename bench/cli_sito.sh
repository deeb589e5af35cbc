#!/bin/bash
# vd4 sito over N varied cards (memos near their limits), on one core: the cards are made
# with vd4 make -d (timed too), the site is written, then the search of its index is timed in
# headless chromium (bench/sito_ricerca.py) when chromium is installed.
# Usage: bench/cli_sito.sh [BUILD_DIR] [N]   (default: build, 10000)
set -euo pipefail
radice=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$radice/build}" && pwd)
n=${2:-10000}
cmake --build "$build" --target vd4 >/dev/null
vd4=$build/src/cli/vd4

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/config XDG_CACHE_HOME=$tmp/cache \
    XDG_DATA_HOME=$tmp/data XDG_STATE_HOME=$tmp/state XDG_RUNTIME_DIR=$tmp/run
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME" \
    "$XDG_RUNTIME_DIR"
python3 "$radice/bench/sito_schede.py" "$n" >"$tmp/schede.jsonl"

secondi() {
    local t0 t1
    t0=$(date +%s.%N)
    "$@" || exit $?
    t1=$(date +%s.%N)
    awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }'
}

t0=$(date +%s.%N)
taskset -c 0 "$vd4" make -d "$tmp/schede" <"$tmp/schede.jsonl" >/dev/null
t_make=$(awk -v a="$t0" -v b="$(date +%s.%N)" 'BEGIN { print b - a }')
cd "$tmp/schede"
t_sito=$(secondi taskset -c 0 "$vd4" sito -o "$tmp/sito" -- *.vd4)
t_ancora=$(secondi taskset -c 0 "$vd4" sito -o "$tmp/sito" -- *.vd4)
awk -v n="$n" -v m="$t_make" -v s="$t_sito" -v a="$t_ancora" \
    -v d="$(du -sm "$tmp/sito" | cut -f1)" 'BEGIN {
    printf "vd4 make -d, %d cards from JSON Lines, one core: %.2f s (%.0f cards/s)\n", n, m, n / m
    printf "vd4 sito, %d cards, one core: %.2f s (%.0f cards/s), site %d MB\n", n, s, n / s, d
    printf "vd4 sito again over the earlier site (replaced): %.2f s\n", a
}'
if command -v chromium >/dev/null; then
    python3 "$radice/bench/sito_ricerca.py" "$tmp/sito" "$(command -v chromium)"
fi
