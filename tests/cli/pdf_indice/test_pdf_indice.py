#!/usr/bin/env python3
"""vd4 pdf writes an outline, one bookmark per card at its first page named by title and
school, and a document title, shown by viewers; read back with poppler's pdfinfo and qpdf's
JSON. The PDF passes qpdf --check, and the same cards give the same bytes.

Usage: test_pdf_indice.py VD4 PDFINFO QPDF
"""

import json
import os
import subprocess
import sys
import tempfile

VD4, PDFINFO, QPDF = sys.argv[1:4]
errori = []


def verifica(condizione, messaggio):
    if not condizione:
        errori.append(messaggio)
        print("FALLITO:", messaggio, file=sys.stderr)


def esegui(argomenti, ingresso=None):
    return subprocess.run(argomenti, input=ingresso, capture_output=True, timeout=120)


def leggi(pdf):
    controllo = esegui([QPDF, "--check", pdf])
    verifica(controllo.returncode == 0 and b"No syntax or stream encoding errors" in
             controllo.stdout, "qpdf --check %s: %s" % (pdf, controllo.stdout + controllo.stderr))
    info = esegui([PDFINFO, "-enc", "UTF-8", pdf]).stdout.decode()
    campi = dict(r.split(":", 1) for r in info.splitlines() if ":" in r)
    j = json.loads(esegui([QPDF, "--json=2", "--json-key=outlines", "--json-key=qpdf",
                           pdf]).stdout)
    segnalibri = [(o["title"], o["destpageposfrom1"]) for o in j["outlines"]]
    oggetti = j["qpdf"][1]
    radice = oggetti["obj:" + oggetti["trailer"]["value"]["/Root"]]["value"]
    verifica(radice.get("/PageMode") == "/UseOutlines", "PageMode: %r" % radice)
    verifica(radice.get("/ViewerPreferences", {}).get("/DisplayDocTitle") is True,
             "DisplayDocTitle: %r" % radice)
    return campi["Title"].strip(), int(campi["Pages"]), segnalibri


def main():
    with tempfile.TemporaryDirectory(prefix="vd4-pdf-") as tmp:
        for v in ("HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                  "XDG_STATE_HOME", "XDG_RUNTIME_DIR"):
            os.environ[v] = os.path.join(tmp, v.lower())
            os.makedirs(os.environ[v], mode=0o700)
        os.environ["QT_QPA_PLATFORM"] = "offscreen"
        lunga = ["riga %d di una descrizione che non finisce mai" % i for i in range(150)]
        schede = [
            {"file": "a", "ETitolo": "Prima, lunga", "CBTipo": "SM", "ENomes": "G. Pascoli",
             "MDescriz": lunga},
            {"file": "b", "ETitolo": "Città € e \u0001 controllo", "ENomes": "Liceo"},
            {"file": "c", "CBTipo": "ITI"},
        ]
        carte = os.path.join(tmp, "c")
        r = esegui([VD4, "make", "-d", carte],
                   "".join(json.dumps(s) + "\n" for s in schede).encode())
        verifica(r.returncode == 0, "make -d: %s" % r.stderr)
        file = [os.path.join(carte, n + ".vd4") for n in "abc"]

        pdf = os.path.join(tmp, "tutte.pdf")
        r = esegui([VD4, "pdf", "-o", pdf] + file + [os.path.join(tmp, "manca.vd4")])
        verifica(r.returncode == 2, "pdf con un file mancante: %d %s" % (r.returncode, r.stderr))
        titolo, pagine, segnalibri = leggi(pdf)
        verifica(titolo == "Schede di documentazione", "titolo: %r" % titolo)
        verifica([t for t, _ in segnalibri] ==
                 ["Prima, lunga — SM G. Pascoli", "Città € e   controllo — Liceo",
                  "(senza titolo) — ITI"], "segnalibri: %r" % segnalibri)
        prime = [p for _, p in segnalibri]
        verifica(prime[0] == 1 and 1 < prime[1] < prime[2] == pagine,
                 "pagine dei segnalibri %r su %d" % (prime, pagine))

        ancora = os.path.join(tmp, "ancora.pdf")
        r = esegui([VD4, "pdf", "-o", ancora] + file)
        verifica(r.returncode == 0, "pdf di nuovo: %s" % r.stderr)
        with open(pdf, "rb") as a, open(ancora, "rb") as b:
            verifica(a.read() == b.read(), "le stesse schede hanno dato byte diversi")

        una = os.path.join(tmp, "una.pdf")
        r = esegui([VD4, "pdf", "-o", una, file[1]])
        verifica(r.returncode == 0, "pdf di una scheda: %s" % r.stderr)
        titolo, pagine, segnalibri = leggi(una)
        verifica(titolo == "Città € e   controllo — Liceo" and
                 segnalibri == [(titolo, 1)], "una scheda: %r %r" % (titolo, segnalibri))
    if errori:
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
