#!/usr/bin/env bash
# Fuzzes with libFuzzer for SECONDS seconds in all (default 35), shared among the targets: the
# card file readers, the JSON reader of vd4 make, the JSON and CSV writers, the Windows-1252
# conversion, the masked-field typing filter and the PDF writer. Each starts from its seeds in
# fuzz/corpus/NAME (the readers also from the card test fixtures). Builds the fuzz targets
# only. Exits non-zero on a finding (crash, leak, timeout, memory beyond the limit); the
# reproducer is left in build-fuzz/trovati/.
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDI="${1:-35}"
BUILD=build-fuzz

# clang as the release names it (14 on Debian 12, 19 on Debian 13); VENDRISA_CLANGXX picks another.
CLANGXX="${VENDRISA_CLANGXX:-clang++}"
if ! command -v "$CLANGXX" >/dev/null; then
    echo "fuzz.sh: manca $CLANGXX (pacchetti clang e libclang-rt-dev)" >&2
    exit 2
fi
# Configured again whenever the folder is not complete (a configure that failed leaves one).
if [ ! -f "$BUILD/build.ninja" ] || [ ! -f "$BUILD/CMakeCache.txt" ]; then
    CXX="$CLANGXX" cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DVENDRISA_FUZZ=ON -DVENDRISA_GUI=OFF -DVENDRISA_TESTS=OFF -DVENDRISA_BENCH=OFF \
        >/dev/null
fi
cmake --build "$BUILD" --target vendrisa_fuzz

# Target, share of the time (out of 35), extra seeds (- for none), its options. The targets
# that build a card from the bytes use no more than a few KB of them.
BERSAGLI=(
    "leggi_scheda 12 tests/card/data -dict=fuzz/card.dict -max_len=65536"
    "json_scheda 8 - -dict=fuzz/json.dict -max_len=65536"
    "scrittori 6 - -max_len=4096"
    "cp1252 3 - -max_len=65536"
    "maschera 3 - -max_len=4096"
    "pdf 3 - -max_len=8192"
)

TROVATI="$BUILD/trovati"
mkdir -p "$TROVATI"
for voce in "${BERSAGLI[@]}"; do
    read -r nome quota semi resto <<<"$voce"
    read -r -a opzioni <<<"$resto"
    secondi=$(((SECONDI * quota + 34) / 35))
    # libFuzzer adds what it finds to its first corpus folder: a working folder of its own, so
    # the seeds in the repository are only read.
    lavoro="$BUILD/corpus-lavoro/$nome"
    rm -rf "$lavoro"
    mkdir -p "$lavoro"
    cartelle=("$lavoro" "fuzz/corpus/$nome")
    [ "$semi" = - ] || cartelle+=("$semi")
    # The fuzzer's progress lines go to a log; the summary (or the finding) is shown.
    log="$BUILD/fuzz_$nome.log"
    esito=0
    "$BUILD/fuzz/fuzz_$nome" "${cartelle[@]}" "${opzioni[@]}" -max_total_time="$secondi" \
        -rss_limit_mb=512 -timeout=10 -artifact_prefix="$TROVATI/$nome-" \
        -print_final_stats=1 >"$log" 2>&1 || esito=$?
    if [ "$esito" -ne 0 ]; then
        tail -n 60 "$log"
        echo "fuzz_$nome: trovato un problema (codice $esito); riproduttore in $TROVATI/" >&2
        exit "$esito"
    fi
    echo "fuzz_$nome ($secondi s): $(grep -E '^Done' "$log")"
done
