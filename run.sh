#!/usr/bin/env bash
# Installs what is missing, builds the editor alone (tests and benchmarks wait for test.sh) and
# starts it; the arguments go to the editor (a card to open, --help).
set -euo pipefail
cd "$(dirname "$0")"
obiettivo=vendrisa
if [ -f build/CMakeCache.txt ] && grep -q '^VENDRISA_GUI:BOOL=OFF' build/CMakeCache.txt; then
    obiettivo=vd4
fi
./scripts/prepara.sh --editor "$obiettivo"
if [ "$obiettivo" = vendrisa ]; then
    exec build/src/app/vendrisa "$@"
fi
exec build/src/cli/vd4 --help
