#!/usr/bin/env python3
"""The catalogue site checked by axe-core in headless chromium: the index (as it opens, with
a search and a filter set, with nothing found, with more cards listed) and card pages, on a
desktop and at two phone widths. Every rule axe runs by default must pass.

axe.min.js is evaluated through DevTools: the pages' content-security policy takes only the
site's own scripts, so a script element would be refused, as it should be.

Usage: test_sito_axe.py VD4 CHROMIUM AXE_MIN_JS
Without AXE_MIN_JS (the npm install could not reach the registry) the test says so and is
skipped.
"""

import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
import schede_prova  # noqa: E402

VD4, CHROMIUM, AXE = sys.argv[1:4]

SCHERMI = [
    ("desktop 1280x800", {"width": 1280, "height": 800, "deviceScaleFactor": 1, "mobile": False}),
    ("telefono 390x844", {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True}),
    ("telefono 360x780", {"width": 360, "height": 780, "deviceScaleFactor": 2, "mobile": True}),
]

errori = []


def esegui(argomenti, ingresso=None):
    return subprocess.run(argomenti, input=ingresso, capture_output=True, timeout=120)


def schede():
    """The test cards, hostile values among them, and enough plain ones for a second page of
    the index, with varied schools, places and disciplines."""
    r = schede_prova.schede()
    luoghi = [("Roma", "RM"), ("Perugia", "PG"), ("Bologna", "BO"), ("Bari", "BA")]
    for i in range(1, 31):
        comune, prov = luoghi[i % len(luoghi)]
        r.append(schede_prova.scheda(
            "Progetto di rete numero %02d con un titolo di media lunghezza" % i,
            ["SM", "LS", "ITI"][i % 3], "Istituto Comprensivo Statale %d" % i, comune, prov,
            [["Italiano", "Storia"], ["Matematica"], ["Scienze", "Inglese", "Informatica"]][i % 3],
            ["Descrizione del progetto %d, su due righe" % i, "del memo."]))
    return r


def sito(tmp):
    carte = os.path.join(tmp, "schede")
    righe = "".join(json.dumps(s, ensure_ascii=False) + "\n" for s in schede())
    r = esegui([VD4, "make", "-d", carte, "--numera"], righe.encode("utf-8"))
    if r.returncode != 0:
        raise RuntimeError("make -d: %d %s" % (r.returncode, r.stderr))
    introduzione = os.path.join(tmp, "introduzione.txt")
    with open(introduzione, "w", encoding="utf-8") as f:
        f.write("Le esperienze delle scuole con le tecnologie didattiche.\n\n"
                "Ogni scheda descrive un progetto.\n")
    uscita = os.path.join(tmp, "sito")
    r = esegui([VD4, "sito", "-o", uscita, "--titolo", "Mostra delle esperienze",
                "--introduzione", introduzione] +
               sorted(os.path.join(carte, f) for f in os.listdir(carte)))
    if r.returncode != 0:
        raise RuntimeError("sito: %d %s" % (r.returncode, r.stderr))
    return uscita


def viste(b, sito):
    """Each state of the pages to check: a name and how to reach it from the current page."""
    indice = "file://" + os.path.join(sito, "index.html")

    def apri(indirizzo):
        def vai():
            # Through a blank page: a new fragment alone would not load the page again.
            b.vai("about:blank")
            b.vai(indirizzo)
        return vai

    def filtrato():
        # Rome's entry of the province list, wherever the sort puts it.
        apri(indice)()
        rm = b.valuta("Array.from(document.getElementById('provincia').options)"
                      ".find(o => o.textContent.startsWith('RM ')).value")
        return indice + "#testo=rete&provincia=" + rm

    def ricerca_e_filtro():
        apri(filtrato())()

    def altre():
        apri(indice)()
        b.valuta("document.getElementById('altre').click()")
        righe = b.valuta("document.querySelectorAll('#elenco tbody tr').length")
        if righe <= 25:
            errori.append("Mostra altre non ha aggiunto schede: %d righe" % righe)

    def scheda_da_ricerca():
        apri(filtrato())()
        b.vai(b.valuta("document.querySelector('#elenco tbody a').href"))

    def scheda_ostile():
        apri(indice + "#testo=zeta")()
        b.vai(b.valuta("document.querySelector('#elenco tbody a').href"))

    return [
        ("indice", apri(indice)),
        ("indice con ricerca e filtro", ricerca_e_filtro),
        ("indice senza risultati", apri(indice + "#testo=nessunaparola")),
        ("indice con altre schede elencate", altre),
        ("scheda dall'indice filtrato", scheda_da_ricerca),
        ("scheda con valori ostili", scheda_ostile),
    ]


def controlla(b, codice_axe, schermo, vista):
    # Evaluated again at each page: a navigation drops what the page before had.
    b.valuta(codice_axe + "\n;0")
    esito = b.valuta("axe.run(document, {resultTypes: ['violations']}).then(r => ({"
                     "violazioni: r.violations.map(v => ({id: v.id, impatto: v.impact, "
                     "aiuto: v.help, nodi: v.nodes.map(n => [n.target.join(' '), "
                     "n.failureSummary])})), regole: r.passes.length + r.violations.length + "
                     "r.incomplete.length + r.inapplicable.length}))")
    dove = "%s, %s (%s)" % (schermo, vista, b.valuta("location.pathname.split('/').pop()"))
    if esito["regole"] < 50:
        errori.append("%s: axe ha applicato solo %d regole" % (dove, esito["regole"]))
    for v in esito["violazioni"]:
        righe = ["%s: violazione %s (%s): %s" % (dove, v["id"], v["impatto"], v["aiuto"])]
        for selettore, sommario in v["nodi"]:
            righe.append("    %s\n      %s" % (selettore, (sommario or "").replace(
                "\n", "\n      ")))
        errori.append("\n".join(righe))
        print("FALLITO: " + errori[-1], file=sys.stderr)
    return len(esito["violazioni"])


def main():
    if not os.path.isfile(AXE):
        print("SALTATO: axe-core non è installato (%s manca: npm non ha raggiunto il registro, "
              "o npm non c'è); nessun controllo di accessibilità eseguito" % AXE)
        return 0
    with open(AXE, encoding="utf-8") as f:
        codice_axe = f.read()
    with tempfile.TemporaryDirectory(prefix="vd4-axe-") as tmp:
        for v in ("HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                  "XDG_STATE_HOME", "XDG_RUNTIME_DIR"):
            os.environ[v] = os.path.join(tmp, v.lower())
            os.makedirs(os.environ[v], mode=0o700)
        cartella = sito(tmp)
        profilo = os.path.join(tmp, "profilo")
        os.makedirs(profilo)
        b = cdp.Chromium(CHROMIUM, profilo)
        try:
            b.apri_scheda()
            versione = None
            controllate = 0
            for schermo, metrica in SCHERMI:
                b.comando("Emulation.setDeviceMetricsOverride", metrica)
                for vista, raggiungi in viste(b, cartella):
                    raggiungi()
                    controlla(b, codice_axe, schermo, vista)
                    controllate += 1
                    versione = versione or b.valuta("axe.version")
            eccezioni = [e for e in b.eventi if e["method"] == "Runtime.exceptionThrown"]
            if eccezioni:
                errori.append("eccezioni nelle pagine: %r" % eccezioni)
        finally:
            b.chiudi()
    if errori:
        print("%d problemi di accessibilità o di prova" % len(errori), file=sys.stderr)
        return 1
    print("axe-core %s: nessuna violazione in %d viste" % (versione, controllate))
    return 0


if __name__ == "__main__":
    sys.exit(main())
