#!/bin/bash
# vd4 check over 10,000 small cards: files per second, against cat of the same files.
# Usage: bench/cli_check.sh [BUILD_DIR] [N]   (default: build, 10000)
set -euo pipefail
radice=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$radice/build}" && pwd)
n=${2:-10000}
cmake --build "$build" --target vd4 cli_schede >/dev/null
vd4=$build/src/cli/vd4

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$build/bench/cli_schede" piccole "$n" "$tmp"
cd "$tmp"

# Seconds taken by the command, best of three runs, with the files in the page cache.
tempo() {
    local migliore=""
    for _ in 1 2 3; do
        local t0 t1
        t0=$(date +%s.%N)
        "$@" >/dev/null || exit $?
        t1=$(date +%s.%N)
        migliore=$(awk -v a="$t0" -v b="$t1" -v m="$migliore" \
            'BEGIN { d = b - a; if (m == "" || d < m) m = d; print m }')
    done
    echo "$migliore"
}

cat -- scheda_*.vd4 >/dev/null
t_cat=$(tempo cat -- scheda_*.vd4)
t_check=$(tempo "$vd4" check -- scheda_*.vd4)
ok=$("$vd4" check -- scheda_*.vd4 | grep -c ': ok$')
[ "$ok" -eq "$n" ] || { echo "vd4 check found $ok valid cards of $n" >&2; exit 1; }

awk -v n="$n" -v c="$t_check" -v k="$t_cat" -v b="$(du -sb . | cut -f1)" 'BEGIN {
    printf "files: %d small cards, %d bytes\n", n, b
    printf "vd4 check: %.3f s, %.0f files/s\n", c, n / c
    printf "cat:       %.3f s, %.0f files/s\n", k, n / k
    printf "ratio vd4 check / cat: %.2f\n", c / k
}'
