#!/usr/bin/env bash
# Checks beyond the main suite, run by test.sh after it: the committed .clang-format over
# every C and C++ file, a short fuzz run over the card readers and vd4's formats, then the
# whole suite rebuilt with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

# Version 14 by name: other versions lay out the same file differently.
echo "== Formato del codice (clang-format-14)"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z -- '*.c' '*.cc' '*.cpp' '*.h' '*.hh' '*.hpp'
else
    find src tests bench fuzz -type f \( -name '*.c' -o -name '*.cc' -o -name '*.cpp' \
        -o -name '*.h' -o -name '*.hh' -o -name '*.hpp' \) -print0
fi | xargs -0 -r clang-format-14 --dry-run -Werror

if [ -x scripts/fuzz.sh ]; then
    echo "== Fuzz dei lettori di schede e dei formati di vd4 (${VENDRISA_FUZZ_SECONDI:-35} s)"
    scripts/fuzz.sh "${VENDRISA_FUZZ_SECONDI:-35}"
fi

echo "== Suite con ASan + UBSan (build-asan/)"
if [ ! -f build-asan/CMakeCache.txt ]; then
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVENDRISA_SANITIZE=ON \
        -DVENDRISA_BENCH=OFF >/dev/null
fi
cmake --build build-asan -j "$(nproc)"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
# The window tests run without the leak check: Qt keeps process-wide caches, and the tests of
# the error report throw through Qt's event dispatch on purpose, which leaves Qt's own event
# bookkeeping behind. Memory errors are still caught there. The package test is left out, and
# so is the real-desktop suite: it drives the program as a user does and has run once already.
gui='^(editor_|app_|finestra_|install_|desktop_)'
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1" \
    ctest --test-dir build-asan --output-on-failure -j "$(nproc)" -E "$gui"
ASAN_OPTIONS="detect_leaks=0:abort_on_error=1" \
    ctest --test-dir build-asan --output-on-failure -j "$(nproc)" -R '^(editor_|app_|finestra_)'
