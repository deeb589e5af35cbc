#!/bin/bash
# vd4 make -d of N varied cards from JSON Lines (new cards, then the same again over them with
# --sovrascrivi), on one core, against the same command of an earlier revision of the project
# (by default the one that saved each card on its own, with two flushes per card). Alternated
# rounds; prints every time and the ratio of the medians.
# Usage: bench/cli_make.sh [BUILD_DIR] [N] [ROUNDS] [REVISION]   (default: build 10000 3 4740cad)
set -euo pipefail
radice=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$radice/build}" && pwd)
n=${2:-10000}
giri=${3:-3}
revisione=${4:-4740cad}
cmake --build "$build" --target vd4 >/dev/null
nuovo=$build/src/cli/vd4

tmp=$(mktemp -d)
pulisci() {
    git -C "$radice" worktree remove --force "$tmp/vecchio" 2>/dev/null || true
    rm -rf "$tmp"
}
trap pulisci EXIT
# The earlier vd4, built from that revision alone.
git -C "$radice" worktree add -q --detach "$tmp/vecchio" "$revisione"
cmake -S "$tmp/vecchio" -B "$tmp/vecchio-build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVENDRISA_GUI=OFF -DVENDRISA_TESTS=OFF -DVENDRISA_BENCH=OFF >/dev/null
cmake --build "$tmp/vecchio-build" --target vd4 >/dev/null
vecchio=$tmp/vecchio-build/src/cli/vd4

export HOME=$tmp/home XDG_CACHE_HOME=$tmp/cache
mkdir -p "$HOME" "$XDG_CACHE_HOME"
python3 "$radice/bench/sito_schede.py" "$n" >"$tmp/schede.jsonl"

secondi() {
    local t0
    t0=$(date +%s.%N)
    "$@" <"$tmp/schede.jsonl" >/dev/null
    awk -v a="$t0" -v b="$(date +%s.%N)" 'BEGIN { printf "%.3f", b - a }'
}
mediana() { tr ' ' '\n' | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

declare -A tempi
for ((g = 1; g <= giri; g++)); do
    for chi in nuovo vecchio; do
        programma=${!chi}
        rm -rf "$tmp/out"
        sync
        t_nuove=$(secondi taskset -c 0 "$programma" make -d "$tmp/out")
        t_sopra=$(secondi taskset -c 0 "$programma" make -d "$tmp/out" --sovrascrivi)
        tempi[$chi-nuove]+="$t_nuove "
        tempi[$chi-sopra]+="$t_sopra "
        echo "giro $g, $chi: $n schede nuove $t_nuove s, di nuovo sopra di esse $t_sopra s"
    done
done
for caso in nuove sopra; do
    a=$(mediana <<<"${tempi[nuovo-$caso]}")
    b=$(mediana <<<"${tempi[vecchio-$caso]}")
    awk -v n="$n" -v a="$a" -v b="$b" -v c="$caso" 'BEGIN {
        printf "vd4 make -d, %d cards (%s), median: %.2f s (%.0f cards/s) against %.2f s: ratio %.3f\n",
            n, c == "nuove" ? "new" : "over them, --sovrascrivi", a, n / a, b, a / b }'
done
