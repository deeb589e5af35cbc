#!/bin/sh
# Cross-builds the card layer and its tests for Windows and runs them under Wine.
#   scripts/prova-card-windows.sh [build folder]   (build-win-card unless given)
# Needs g++-mingw-w64-x86-64, wine64 and GoogleTest's sources in /usr/src/googletest.
set -eu
radice=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$radice/build-win-card}
toolchain=$radice/cmake/mingw-w64.cmake
[ -f "$toolchain" ] || toolchain=$radice/cmake/mingw-w64-prova.cmake
cmake -S "$radice/tests/windows" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain"
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" -j"$(nproc)" --output-on-failure
