#!/usr/bin/env python3
"""The search of a vd4 sito index in headless chromium: the time from one keystroke's input
event to the rows and counts updated and laid out, measured in the page with
performance.now(); then the same for a filter change. Prints median and worst per step.

Usage: bench/sito_ricerca.py SITE_FOLDER [CHROMIUM]
"""

import os
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "cli", "sito"))
import cdp  # noqa: E402

MISURA = """(async (valore, id) => {
    const c = document.getElementById(id);
    await new Promise(r => requestAnimationFrame(() => setTimeout(r, 0)));
    const t0 = performance.now();
    c.value = valore;
    c.dispatchEvent(new Event(id === 'testo' ? 'input' : 'change'));
    const tj = performance.now();
    document.body.offsetHeight;  // style and layout of the changed rows
    const t1 = performance.now();
    await new Promise(r => requestAnimationFrame(() => r()));
    const t2 = performance.now();
    return [t1 - t0, t2 - t0, tj - t0, document.getElementById('conteggio').textContent];
})(%s, %s)"""


def main():
    sito = os.path.abspath(sys.argv[1])
    chromium = sys.argv[2] if len(sys.argv) > 2 else "/usr/bin/chromium"
    with tempfile.TemporaryDirectory(prefix="vd4-bench-") as tmp:
        for v in ("HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME",
                  "XDG_STATE_HOME", "XDG_RUNTIME_DIR"):
            os.environ[v] = os.path.join(tmp, v)
            os.makedirs(os.environ[v])
        b = cdp.Chromium(chromium, os.path.join(tmp, "profilo"))
        try:
            b.apri_scheda()
            b.vai("file://" + os.path.join(sito, "index.html"))
            righe = b.valuta("window.VD4_SCHEDE.length")
            print("righe nell'indice: %d" % righe)
            parola = "laboratorio"
            passi = []
            # Typing a word letter by letter, then deleting it, five times over.
            for _ in range(5):
                for k in range(1, len(parola) + 1):
                    passi.append(("testo", parola[:k]))
                for k in range(len(parola) - 1, -1, -1):
                    passi.append(("testo", parola[:k]))
            tempi = {"digitazione": [], "filtro": []}
            cornice = {"digitazione": [], "filtro": []}
            script = {"digitazione": [], "filtro": []}
            for id_, valore in passi:
                a, f, j, _ = b.valuta(MISURA % (repr(valore), repr(id_)))
                tempi["digitazione"].append(a)
                script["digitazione"].append(j)
                cornice["digitazione"].append(f)
            opzioni = b.valuta("document.getElementById('disciplina').options.length")
            for _ in range(3):
                for i in list(range(1, opzioni)) + [0]:
                    a, f, j, _ = b.valuta(MISURA % (repr(str(i - 1) if i else ""),
                                                 repr("disciplina")))
                    tempi["filtro"].append(a)
                    script["filtro"].append(j)
                    cornice["filtro"].append(f)
            for nome in tempi:
                t = tempi[nome]
                print("%s: %d misure, script mediana %.1f ms; aggiornamento e layout mediana %.1f ms, peggiore %.1f ms;"
                      " fino alla cornice successiva mediana %.1f ms" %
                      (nome, len(t), statistics.median(script[nome]), statistics.median(t), max(t),
                       statistics.median(cornice[nome])))
        finally:
            b.chiudi()


if __name__ == "__main__":
    main()
