#!/bin/bash
# Peak memory of printing N full cards (every field at its limit, memos 2000/500/500) into one
# PDF, as vd4 pdf does: the PDF kept in memory and then written, against the PDF written to
# its file as it goes; with the ratio. See bench/pdf_memoria.cpp.
# Usage: bench/pdf_memoria.sh [BUILD_DIR] [N]   (default: build, 10000)
set -euo pipefail
radice=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$radice/build}" && pwd)
n=${2:-10000}
cmake --build "$build" --target bench_pdf_memoria cli_schede >/dev/null

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/schede"
"$build/bench/cli_schede" piene "$n" "$tmp/schede"
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/bench/bench_pdf_memoria" "$tmp/schede" "$tmp"
