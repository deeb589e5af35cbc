#!/usr/bin/env bash
# Checks beyond the main suite, run by test.sh after it: a short fuzz run over the card
# readers and the non-GUI suite rebuilt with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -x scripts/fuzz.sh ]; then
    echo "== Fuzz dei lettori di schede (${VENDRISA_FUZZ_SECONDI:-30} s)"
    scripts/fuzz.sh "${VENDRISA_FUZZ_SECONDI:-30}"
fi

echo "== Suite senza interfaccia grafica con ASan + UBSan"
if [ ! -f build-asan/CMakeCache.txt ]; then
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVENDRISA_SANITIZE=ON \
        -DVENDRISA_GUI=OFF -DVENDRISA_BENCH=OFF >/dev/null
fi
cmake --build build-asan -j "$(nproc)"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
ctest --test-dir build-asan --output-on-failure -j "$(nproc)"
