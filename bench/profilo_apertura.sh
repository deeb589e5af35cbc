#!/bin/bash
# Where Open of a large card goes: perf records bench_apertura's Open of a card of the given
# size and each sample inside the timed loop is given to the first category (in the order
# below) with a function of its own in the call stack. Prints a Markdown table with each
# category's share and its time per Open (from the benchmark's own time per iteration).
# Usage: bench/profilo_apertura.sh [BUILD_DIR] [BYTES]   (default: build, 5242880)
set -euo pipefail
radice=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$radice/build}" && pwd)
byte=${2:-5242880}
cmake --build "$build" --target bench_apertura >/dev/null
cartella=$(mktemp -d)
trap 'rm -rf "$cartella"' EXIT
mkdir -p "$cartella/casa" "$cartella/run"
chmod 700 "$cartella/run"
export HOME="$cartella/casa" XDG_CONFIG_HOME="$cartella/casa/.config" \
    XDG_DATA_HOME="$cartella/casa/.local/share" XDG_CACHE_HOME="$cartella/casa/.cache" \
    XDG_STATE_HOME="$cartella/casa/.local/state" XDG_RUNTIME_DIR="$cartella/run"
QT_QPA_PLATFORM=offscreen perf record -q --call-graph dwarf,32768 -F 999 \
    -o "$cartella/perf.data" "$build/bench/bench_apertura" --benchmark_filter="BM_Apri/$byte\$" \
    --benchmark_min_time=2 --benchmark_format=json >"$cartella/tempi.json" 2>/dev/null
perf script -i "$cartella/perf.data" 2>/dev/null | /usr/bin/python3 -c '
import collections, json, sys
tempo = json.load(open(sys.argv[1]))["benchmarks"][0]["real_time"]  # ms per Open
categorie = [
    ("Qt document: one block per line (insertBlock)", ["QTextCursorPrivate::insertBlock"]),
    ("Qt document: the lines text (insertText)", ["QTextCursor::insertText"]),
    ("QPlainTextEdit: char format applied again to all text",
     ["QTextCursorPrivate::setCharFormat", "QTextDocumentPrivate::setCharFormat"]),
    ("Qt document: clear of the old text, rest of setPlainText", ["QTextDocument::setPlainText"]),
    ("caret and selection rectangles", ["QWidgetTextControl::setTextCursor", "ensureCursorVisible"]),
    ("card bytes to QString", ["AggiungiCp1252", "TMemo::impostaRighe"]),
    ("parse (LeggiScheda)", ["LeggiScheda"]),
    ("spell check slices on the event loop", ["EvidenziatoreOrtografia"]),
    ("gauge, caption, single-line fields, rest of Open", ["DocumentoScheda::Apri"]),
    ("event loop: layout, paint, other", ["processEvents"]),
]
# The card written once before the loop, the window built and destroyed around it.
fuori = ("Ambiente::scheda", "TMainForm::~TMainForm", "TMainForm::TMainForm", "deleteChildren")
conta = collections.Counter()
totale = 0
pila = []
def chiudi():
    global totale
    if not pila or not any("BM_Apri" in f for f in pila):
        return
    if any(k in f for f in pila for k in fuori):
        return
    totale += 1
    for nome, chiavi in categorie:
        if any(k in f for f in pila for k in chiavi):
            conta[nome] += 1
            return
    conta["other"] += 1
for riga in sys.stdin:
    if not riga.strip():
        chiudi()
        pila = []
    elif riga[0] in " \t":
        parti = riga.split(None, 1)
        if len(parti) == 2:
            pila.append(parti[1])
chiudi()
print(f"Open {tempo:.1f} ms, {totale} samples")
print("| where | share | per Open |")
print("|---|---|---|")
for nome in [c[0] for c in categorie] + ["other"]:
    n = conta[nome]
    print(f"| {nome} | {100 * n / max(totale, 1):.1f}% | {tempo * n / max(totale, 1):.1f} ms |")
' "$cartella/tempi.json"
