#!/bin/bash
# The three comparisons of the editor and of vd4 with a yardstick, one after the other:
#   1. start-up of the editor against a bare Qt Widgets program (time to the about box's map,
#      then to its first drawing; Xvfb);
#   2. vd4 pdf against an office suite converting the same text, on 100 and 1,000 cards;
#   3. Open of a 1 MB and a 5 MB card in the editor against the parse of the same file.
# Each prints its medians and ratios. The machine's other work moves the times: run it on a
# quiet machine, or twice.
# Usage: bench/prestazioni.sh [BUILD_DIR] [RUNS]   (default: build, 7 start-up runs)
set -euo pipefail
radice=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$radice/build}" && pwd)
prove=${2:-7}
cmake --build "$build" --target vendrisa bench_avvio_nudo bench_apertura vd4 cli_schede >/dev/null

echo "== start-up: editor against a bare Qt program (goal: at most 1.2)"
if [ -x /usr/bin/python3 ] && /usr/bin/python3 -c 'import Xlib' 2>/dev/null; then
    /usr/bin/python3 "$radice/bench/avvio.py" "$build/src/app/vendrisa" \
        "$build/bench/bench_avvio_nudo" "$prove"
    echo "-- the same, to the about box's first drawing rather than its map"
    /usr/bin/python3 "$radice/bench/avvio_disegno.py" "$build/src/app/vendrisa" \
        "$build/bench/bench_avvio_nudo" "$prove"
else
    echo "python3-xlib not installed (Debian: python3-xlib): start-up skipped"
fi

echo "== vd4 pdf against an office suite (goal: at least 10)"
"$radice/bench/pdf_contro_office.sh" "$build" 100 1000

echo "== Open against the parse of the same file (goal: at most 5)"
QT_QPA_PLATFORM=offscreen "$build/bench/bench_apertura" --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true --benchmark_format=json 2>/dev/null |
    /usr/bin/python3 -c '
import json, sys
dati = json.load(sys.stdin)["benchmarks"]
mediane = {b["run_name"]: b["real_time"] for b in dati if b.get("aggregate_name") == "median"}
for dimensione, nome in ((1 << 20, "1 MB"), (5 << 20, "5 MB")):
    lettura = mediane[f"BM_Lettura/{dimensione}"]
    apri = mediane[f"BM_Apri/{dimensione}"]
    print(f"{nome} card: Open {apri:.1f} ms, parse {lettura:.2f} ms, ratio {apri / lettura:.1f}")
    qt = mediane[f"BM_DocumentoQt/{dimensione}"]
    parallelo = mediane[f"BM_DocumentoQtInParallelo/{dimensione}/real_time"]
    print(f"  Qt text documents alone for the same memos: {qt:.1f} ms "
          f"(ratio {qt / lettura:.1f}), in three threads {parallelo:.1f} ms "
          f"(ratio {parallelo / lettura:.1f})")
'
