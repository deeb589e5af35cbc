#!/usr/bin/env bash
# Checks beyond the main suite, run by test.sh after it: the committed .clang-format over
# every C and C++ file, a short fuzz run over the card readers and vd4's formats, then the
# whole suite rebuilt with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

# The committed layout is one that clang-format 14 (Debian 12) and 19 (Debian 13) give alike;
# other versions lay out the same file differently, so the check runs with one of those two
# and says so where neither is there.
formattatore=
for f in clang-format clang-format-14 clang-format-19; do
    if command -v "$f" >/dev/null && "$f" --version | grep -qE 'version (14|19)\.'; then
        formattatore=$f
        break
    fi
done
if [ -z "$formattatore" ]; then
    echo "== Formato del codice: saltato, serve clang-format 14 o 19 (qui: $(clang-format --version 2>/dev/null || echo assente))"
else
    echo "== Formato del codice ($("$formattatore" --version))"
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -z -- '*.c' '*.cc' '*.cpp' '*.h' '*.hh' '*.hpp'
    else
        find src tests bench fuzz -type f \( -name '*.c' -o -name '*.cc' -o -name '*.cpp' \
            -o -name '*.h' -o -name '*.hh' -o -name '*.hpp' \) -print0
    fi | xargs -0 -r "$formattatore" --dry-run -Werror
fi

if [ -x scripts/fuzz.sh ]; then
    echo "== Fuzz dei lettori di schede e dei formati di vd4 (${VENDRISA_FUZZ_SECONDI:-35} s)"
    scripts/fuzz.sh "${VENDRISA_FUZZ_SECONDI:-35}"
fi

echo "== Suite con ASan + UBSan (build-asan/)"
if [ ! -f build-asan/build.ninja ] || [ ! -f build-asan/CMakeCache.txt ]; then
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
# A stack frame used after its function returned (a timer's lambda holding a test's locals) is
# found only with detect_stack_use_after_return, on by default from GCC 14 on: on everywhere.
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1" \
    ctest --test-dir build-asan --output-on-failure -j "$(nproc)" -E "$gui"
ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=1" \
    ctest --test-dir build-asan --output-on-failure -j "$(nproc)" -R '^(editor_|app_|finestra_)'
