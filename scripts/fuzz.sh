#!/usr/bin/env bash
# Fuzzes the card file readers with libFuzzer for SECONDS seconds (default 30), seeded with
# fuzz/corpus and the card test fixtures. Exits non-zero on a finding (crash, leak, timeout,
# memory beyond the limit); the reproducer is left in build-fuzz/trovati/.
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDI="${1:-30}"
BUILD=build-fuzz

if [ ! -f "$BUILD/CMakeCache.txt" ]; then
    CXX=clang++-14 cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DVENDRISA_FUZZ=ON -DVENDRISA_GUI=OFF -DVENDRISA_TESTS=OFF -DVENDRISA_BENCH=OFF \
        >/dev/null
fi
cmake --build "$BUILD" --target fuzz_leggi_scheda

# libFuzzer adds what it finds to its first corpus folder: a working folder of its own, so
# the seeds in the repository are only read.
LAVORO="$BUILD/corpus-lavoro"
TROVATI="$BUILD/trovati"
rm -rf "$LAVORO"
mkdir -p "$LAVORO" "$TROVATI"

# The fuzzer's progress lines go to a log; the summary (or the finding) is shown.
LOG="$BUILD/fuzz.log"
esito=0
"$BUILD/fuzz/fuzz_leggi_scheda" "$LAVORO" fuzz/corpus tests/card/data \
    -dict=fuzz/card.dict -max_total_time="$SECONDI" -rss_limit_mb=512 -timeout=10 \
    -max_len=65536 -artifact_prefix="$TROVATI/" -print_final_stats=1 >"$LOG" 2>&1 || esito=$?
if [ "$esito" -ne 0 ]; then
    tail -n 60 "$LOG"
    echo "fuzz_leggi_scheda: trovato un problema (codice $esito); riproduttore in $TROVATI/" >&2
    exit "$esito"
fi
grep -E '^(Done|stat::)' "$LOG"
