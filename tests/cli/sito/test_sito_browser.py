#!/usr/bin/env python3
"""vd4 sito end to end: cards made with vd4 make -d, the site written, every page checked by
tidy, then opened in headless chromium: search as one types, a filter chosen with the keyboard,
the counts, a card page, print media, and values that try to become markup staying text.

Usage: test_sito_browser.py VD4 CHROMIUM TIDY ARTEFATTI
Screenshots of the index and of a card page are left in ARTEFATTI.
"""

import base64
import contextlib
import functools
import http.server
import json
import os
import re
import subprocess
import sys
import tempfile
import threading
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
import schede_prova  # noqa: E402

VD4, CHROMIUM, TIDY, ARTEFATTI = sys.argv[1:5]
errori = []


def verifica(condizione, messaggio):
    if not condizione:
        errori.append(messaggio)
        print("FALLITO:", messaggio, file=sys.stderr)


def piega(s):
    return "".join(c for c in unicodedata.normalize("NFD", s)
                   if not unicodedata.combining(c)).lower()


def esegui(argomenti, ingresso=None):
    return subprocess.run(argomenti, input=ingresso, capture_output=True, timeout=120)


def main():
    os.makedirs(ARTEFATTI, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="vd4-sito-") as tmp:
        for v in ("HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                  "XDG_STATE_HOME", "XDG_RUNTIME_DIR"):
            os.environ[v] = os.path.join(tmp, v.lower())
            os.makedirs(os.environ[v], mode=0o700)
        carte = os.path.join(tmp, "schede")
        schede = schede_prova.schede()
        r = esegui([VD4, "make", "-d", carte, "--numera"],
                   schede_prova.json_lines().encode("utf-8"))
        verifica(r.returncode == 0, "make -d: %d %s" % (r.returncode, r.stderr))
        file = sorted(os.path.join(carte, f) for f in os.listdir(carte))
        verifica(len(file) == len(schede), "make -d ha scritto %d schede" % len(file))

        sito = os.path.join(tmp, "sito")
        r = esegui([VD4, "sito", "-o", sito] + file)
        verifica(r.returncode == 0, "sito: %d %s" % (r.returncode, r.stderr))

        pagine = [os.path.join(sito, "index.html")] + sorted(
            os.path.join(sito, "schede", p) for p in os.listdir(os.path.join(sito, "schede")))
        for p in pagine:
            t = esegui([TIDY, "-q", "-e", "--doctype", "html5", p])
            verifica(t.returncode == 0, "tidy %s: %s" % (os.path.basename(p),
                                                          t.stderr.decode()))

        # A catalogue longer than one page of the index.
        molte = os.path.join(tmp, "molte")
        righe = "".join('{"ETitolo": "Scheda %03d", "MEProv": "%s"}\n' % (i, "AB"[i % 2])
                        for i in range(1, 121))
        r = esegui([VD4, "make", "-d", molte], righe.encode())
        verifica(r.returncode == 0, "make -d di 120 schede: %s" % r.stderr)
        sito_lungo = os.path.join(tmp, "sito-lungo")
        r = esegui([VD4, "sito", "-o", sito_lungo] +
                   [os.path.join(molte, f) for f in sorted(os.listdir(molte))])
        verifica(r.returncode == 0, "sito di 120 schede: %s" % r.stderr)

        profilo = os.path.join(tmp, "profilo")
        os.makedirs(profilo)
        browser = cdp.Chromium(CHROMIUM, profilo)
        try:
            prova_nel_browser(browser, sito, schede)
            prova_pagine_dell_elenco(browser, sito_lungo)
            prova_su_un_telefono(browser, sito)
            prova_su_una_rete_lenta(browser, sito)
            prova_da_un_server(browser, sito)
        finally:
            browser.chiudi()
    if errori:
        print("%d controlli falliti" % len(errori), file=sys.stderr)
        return 1
    print("ok")
    return 0


def righe_visibili(b):
    return b.valuta("""Array.from(document.querySelectorAll('#elenco tbody tr'))
        .filter(r => !r.hidden && r.offsetParent !== null)
        .map(r => r.cells[0].textContent)""")


# Words cut across two lines although they would fit on one: each word of the text of the
# elements chosen, as a range, is on more than one line while narrower than its element.
# Words with a hyphen or a slash may go on the next line after it.
PAROLE_SPEZZATE = """(sel => { const r = [];
  for (const e of document.querySelectorAll(sel)) {
    const riga = e.clientWidth;
    const testi = document.createTreeWalker(e, NodeFilter.SHOW_TEXT);
    for (let t = testi.nextNode(); t; t = testi.nextNode()) {
      for (const m of t.data.matchAll(/[^\\s]+/g)) {
        if (/[-\\/]/.test(m[0])) continue;
        const w = document.createRange();
        w.setStart(t, m.index);
        w.setEnd(t, m.index + m[0].length);
        const pezzi = Array.from(w.getClientRects()).filter(q => q.width > 0);
        const tops = new Set(pezzi.map(q => Math.round(q.top)));
        const larga = pezzi.reduce((a, q) => a + q.width, 0);
        if (tops.size > 1 && larga <= riga) r.push(m[0]);
      }
    }
  }
  return r; })(%s)"""


def conteggio(b):
    return b.valuta("document.getElementById('conteggio').textContent")


def opzioni(b, id_):
    return b.valuta("Array.from(document.getElementById('%s').options)"
                    ".map(o => o.textContent)" % id_)


def nessun_attacco(b, dove):
    verifica(b.valuta("typeof window.__vd4") == "undefined",
             "%s: un valore è diventato script (%r)" % (dove, b.valuta("window.__vd4")))
    verifica(b.valuta("document.querySelectorAll('img, svg, b, iframe').length") == 0,
             "%s: un valore è diventato markup" % dove)
    verifica(b.valuta("Array.from(document.scripts).map(s => s.src.split('/').pop())") ==
             (["avvio.js", "dati.js", "ricerca.js"] if dove == "indice" else ["avvio.js"]),
             "%s: script in più" % dove)
    aperti = [e for e in b.eventi if e["method"] in ("Page.javascriptDialogOpening",
                                                     "Runtime.exceptionThrown")]
    verifica(not aperti, "%s: eventi inattesi %r" % (dove, aperti))


def prova_nel_browser(b, sito, schede):
    b.apri_scheda()
    b.comando("Emulation.setDeviceMetricsOverride",
              {"width": 1200, "height": 900, "deviceScaleFactor": 1, "mobile": False})
    indice = "file://" + os.path.join(sito, "index.html")
    b.vai(indice)
    n = len(schede)
    titoli = [s["ETitolo"] for s in schede]
    attesi = sorted(titoli, key=piega)

    verifica(righe_visibili(b) == attesi, "ordine dei titoli: %r" % righe_visibili(b))
    verifica(conteggio(b) == "Schede trovate: %d su %d" % (n, n), "conteggio: " + conteggio(b))
    verifica(b.valuta("document.getElementById('ricerca').hidden") is False,
             "il modulo di ricerca resta nascosto con lo script")
    nessun_attacco(b, "indice")
    b.schermata(os.path.join(ARTEFATTI, "sito-indice.png"))

    # Landmarks and labels.
    verifica(b.valuta("['header','main','footer'].every(t => document.querySelector(t))"),
             "mancano i landmark")
    senza = b.valuta("""Array.from(document.querySelectorAll('input, select, button'))
        .filter(c => c.tagName === 'BUTTON' ? !c.textContent.trim()
                                            : !(c.labels && c.labels.length)).map(c => c.id)""")
    verifica(senza == [], "controlli senza etichetta: %r" % senza)

    # Keyboard: the skip link first, then the search box.
    b.tasto("Tab", codice_virtuale=9)
    verifica(b.valuta("document.activeElement.className") == "salta",
             "il primo Tab non arriva al collegamento per saltare")
    b.tasto("Tab", codice_virtuale=9)
    verifica(b.valuta("document.activeElement.id") == "testo",
             "il secondo Tab non arriva alla casella di ricerca")

    # Typing, without accents, finds the title with one; the counts follow.
    b.scrivi("citta")
    verifica(righe_visibili(b) == ["Giornalino di classe in rete"],
             "ricerca 'citta': %r" % righe_visibili(b))
    verifica(conteggio(b) == "Schede trovate: 1 su %d" % n, "conteggio: " + conteggio(b))
    verifica("PG (1)" in opzioni(b, "provincia") and "RM (0)" in opzioni(b, "provincia"),
             "conteggi delle province: %r" % opzioni(b, "provincia"))
    # Memo text is searched too, word by word.
    b.valuta("document.getElementById('testo').select()")
    b.scrivi("stampante laser")
    verifica(righe_visibili(b) == ["Giornalino di classe in rete"],
             "ricerca nei memo: %r" % righe_visibili(b))
    b.valuta("document.getElementById('testo').select()")
    b.scrivi("nessunaparola")
    verifica(righe_visibili(b) == [] and
             b.valuta("document.getElementById('nessuna').hidden") is False,
             "nessun risultato: %r" % righe_visibili(b))
    verifica(b.valuta("document.querySelector(document.querySelector('.salta').hash)"
                      ".getClientRects().length") > 0,
             "senza risultati il collegamento per saltare porta a un elemento nascosto")
    # Hostile text is searched as text.
    b.valuta("document.getElementById('testo').select()")
    b.scrivi("<script>")
    verifica(len(righe_visibili(b)) == 2, "ricerca di '<script>': %r" % righe_visibili(b))
    b.tasto("Backspace", codice_virtuale=8)
    for _ in range(len("<script")):
        b.tasto("Backspace", codice_virtuale=8)
    verifica(len(righe_visibili(b)) == n, "casella svuotata: %r" % righe_visibili(b))

    # The search lives in the address: a card opened from the filtered index goes back to it,
    # and the address alone, opened afresh, gives the same view.
    b.scrivi("citta")
    verifica("testo=citta" in b.valuta("location.hash"),
             "la ricerca non è nell'indirizzo: %r" % b.valuta("location.hash"))
    indirizzo = b.valuta("location.href")
    b.vai(b.valuta("document.querySelector('#elenco tbody a').href"))
    ritorno = b.valuta("document.querySelector('nav a').href")
    verifica(ritorno.endswith("/index.html#testo=citta"),
             "il ritorno all'indice perde la ricerca: %r" % ritorno)
    b.vai(ritorno)
    verifica(b.valuta("document.getElementById('testo').value") == "citta" and
             righe_visibili(b) == ["Giornalino di classe in rete"],
             "l'indice riaperto dal ritorno non ha la ricerca: %r" % righe_visibili(b))
    b.vai("about:blank")
    b.vai(indirizzo)
    verifica(righe_visibili(b) == ["Giornalino di classe in rete"],
             "l'indirizzo salvato non dà la stessa vista: %r" % righe_visibili(b))
    # The skip link jumps to the list and leaves the search as it is.
    b.valuta("document.querySelector('.salta').focus()")
    b.tasto("Enter", testo="\r", codice_virtuale=13)
    b.valuta("new Promise(r => setTimeout(r, 50))")
    verifica(b.valuta("document.getElementById('testo').value") == "citta" and
             righe_visibili(b) == ["Giornalino di classe in rete"],
             "il collegamento per saltare perde la ricerca: %r" % righe_visibili(b))
    b.valuta("document.getElementById('testo').select()")
    for _ in range(len("citta")):
        b.tasto("Backspace", codice_virtuale=8)
    verifica(b.valuta("location.hash") == "" and len(righe_visibili(b)) == n,
             "la ricerca svuotata resta nell'indirizzo: %r" % b.valuta("location.hash"))

    # A filter chosen with the keyboard: the first province in the list.
    b.valuta("document.getElementById('provincia').focus()")
    b.tasto("ArrowDown", codice_virtuale=40)
    scelta = b.valuta("(s => s.options[s.selectedIndex].textContent)"
                      "(document.getElementById('provincia'))")
    atteso = [t for t in attesi if schede[titoli.index(t)]["MEProv"] == "<b"]
    verifica(scelta == "<b (1)", "prima provincia: %r" % scelta)
    verifica(righe_visibili(b) == atteso, "filtro per provincia: %r" % righe_visibili(b))
    b.valuta("document.getElementById('provincia').value = ''")
    b.valuta("(s => { s.value = s.options[1 + Array.from(s.options).slice(1)"
             ".findIndex(o => o.textContent.startsWith('PG '))].value;"
             " s.dispatchEvent(new Event('change')); })(document.getElementById('provincia'))")
    pg = sorted((s["ETitolo"] for s in schede if s["MEProv"] == "PG"), key=piega)
    verifica(righe_visibili(b) == pg, "filtro PG: %r" % righe_visibili(b))
    verifica(conteggio(b) == "Schede trovate: %d su %d" % (len(pg), n),
             "conteggio con il filtro: " + conteggio(b))
    discipline = opzioni(b, "disciplina")
    verifica("Informatica (2)" in discipline and "Tutte (2)" in discipline,
             "discipline con il filtro PG: %r" % discipline)
    b.valuta("(s => { s.value = s.options[1 + Array.from(s.options).slice(1)"
             ".findIndex(o => o.textContent.startsWith('Matematica '))].value;"
             " s.dispatchEvent(new Event('change')); })(document.getElementById('disciplina'))")
    verifica(righe_visibili(b) == ["Matematica con il foglio di calcolo"],
             "filtri PG e Matematica: %r" % righe_visibili(b))
    b.valuta("document.getElementById('azzera').click()")
    b.valuta("new Promise(r => setTimeout(r, 50))")
    verifica(len(righe_visibili(b)) == n, "azzera: %r" % righe_visibili(b))

    # The hostile titles are exactly their text.
    link = b.valuta("Array.from(document.querySelectorAll('#elenco a')).map(a => a.textContent)")
    for t in titoli:
        verifica(t in link, "titolo non identico: %r" % t)

    # A card page, opened from its link.
    prima = schede[0]
    b.vai(b.valuta("Array.from(document.querySelectorAll('#elenco a'))"
                   ".find(a => a.textContent === %s).href" % json_str(prima["ETitolo"])))
    verifica(b.valuta("document.querySelector('h1').textContent") == prima["ETitolo"],
             "titolo della pagina della scheda")
    discipline = [prima.get(n, "").strip() for n in ("CBDisciplina1", "CBDisciplina2", "CBDisciplina3",
                                             "CBDIsciplina4", "CBDisciplina5", "CBDisciplina6")
                  if prima.get(n, "").strip()]
    verifica(b.valuta("document.querySelectorAll('dt').length") == 18 and
             b.valuta("Array.from(document.querySelectorAll('ol.discipline li'))"
                      ".map(l => l.textContent)") == discipline and
             b.valuta("document.querySelectorAll('.memo').length") == 3,
             "la pagina non mostra i campi della scheda (discipline: %r)" % discipline)
    # What a visitor reads: the coordinator's fields said as such, none of the editor's
    # instructions to the teacher.
    etichette = b.valuta("Array.from(document.querySelectorAll('dt')).map(d => d.textContent)")
    verifica(all(e in etichette for e in ("Nome del coordinatore", "Cognome del coordinatore",
                                          "e-mail del coordinatore")),
             "i campi del coordinatore senza il loro gruppo: %r" % etichette)
    corpo = b.valuta("document.body.textContent")
    for istruzione in ("N.B. Leggere le note", "Indica le discipline"):
        verifica(istruzione not in corpo, "la pagina pubblica mostra %r" % istruzione)
    dl = b.valuta("Array.from(document.querySelectorAll('dt')).map(d => d.textContent + '=' "
                  "+ d.nextElementSibling.textContent)")
    verifica("Comune=Città di Castello" in dl and "CAP=00185" in dl and "Tipo=SM" in dl,
             "valori della scheda: %r" % dl)
    paragrafi = b.valuta("Array.from(document.querySelectorAll('.memo')[0]"
                         ".querySelectorAll('p')).map(p => p.textContent)")
    verifica(paragrafi == [" ".join(prima["MDescriz"][:3]), prima["MDescriz"][4]],
             "paragrafi del memo: %r" % paragrafi)
    nessun_attacco(b, "scheda")
    b.schermata(os.path.join(ARTEFATTI, "sito-scheda.png"), intera=True)
    b.comando("Emulation.setEmulatedMedia", {"media": "print"})
    verifica(b.valuta("getComputedStyle(document.querySelector('nav')).display") == "none",
             "la stampa mostra la navigazione")
    b.comando("Emulation.setEmulatedMedia", {"media": ""})
    pdf = b.comando("Page.printToPDF", {"preferCSSPageSize": True})
    pagine = len(re.findall(rb"/Type\s*/Page[^s]", base64.b64decode(pdf["data"])))
    verifica(pagine == 1, "la scheda stampata occupa %d pagine" % pagine)
    b.vai(b.valuta("document.querySelector('nav a').href"))
    verifica(b.valuta("location.pathname").endswith("/index.html"), "il ritorno all'indice")

    # The hostile cards' own pages.
    b.vai(indice)
    for t in [x for x in attesi if x.startswith("Zeta")]:
        b.vai(indice)
        href = b.valuta("Array.from(document.querySelectorAll('#elenco a'))"
                        ".find(a => a.textContent === %s).href" % json_str(t))
        b.vai(href)
        nessun_attacco(b, "scheda")
        testo = b.valuta("document.querySelector('main').textContent")
        s = schede[titoli.index(t)]
        for campo in ("ETitolo", "ENomes", "EComune", "EUrls"):
            if s.get(campo):
                verifica(s[campo] in testo, "%s di %r non compare come testo" % (campo, t))
        verifica("a\ufffdb" in testo or s.get("EAltri") is None, "carattere di controllo")


def prova_su_un_telefono(b, sito):
    """The index and a card page at a small phone's 360 CSS px: labels above values, value
    boxes wide enough to read, nothing to scroll sideways, and the search form in its place
    from the first frame."""
    b.comando("Emulation.setDeviceMetricsOverride",
              {"width": 360, "height": 780, "deviceScaleFactor": 2, "mobile": True})
    b.vai("file://" + os.path.join(sito, "index.html"))
    # The width to fit is the layout viewport's, the html element's clientWidth: a phone zooms
    # out to show a wider page whole, and innerWidth grows with it.
    larghezza = b.valuta("[document.documentElement.scrollWidth, "
                         "document.documentElement.clientWidth]")
    verifica(larghezza[0] <= larghezza[1],
             "l'indice scorre di lato sul telefono: %r" % larghezza)
    spezzate = b.valuta(PAROLE_SPEZZATE % json_str("#elenco td, h1, header p"))
    verifica(spezzate == [], "sul telefono, indice: parole spezzate: %r" % spezzate)
    fuori = b.valuta("""(f => Array.from(f.querySelectorAll('input, select, button'))
        .filter(c => c.getBoundingClientRect().right > f.getBoundingClientRect().right)
        .map(c => c.id))(document.getElementById('ricerca'))""")
    verifica(fuori == [], "sul telefono controlli fuori dal modulo: %r" % fuori)
    spostamento = b.valuta(
        "new Promise(r => { let s = 0; new PerformanceObserver(l => { for (const e of "
        "l.getEntries()) if (!e.hadRecentInput) s += e.value; }).observe({type: 'layout-shift', "
        "buffered: true}); setTimeout(() => r(s), 500); })")
    verifica(spostamento <= 0.1,
             "l'indice si sposta mentre si carica sul telefono: %.3f" % spostamento)
    # Every card's page: the hostile ones have words as long as a line.
    for href in b.valuta("Array.from(document.querySelectorAll('#elenco tbody a'))"
                         ".map(a => a.href)"):
        b.vai(href)
        dove = b.valuta("location.pathname.split('/').pop()")
        larghezza = b.valuta("[document.documentElement.scrollWidth, "
                             "document.documentElement.clientWidth]")
        verifica(larghezza[0] <= larghezza[1],
                 "la scheda %s scorre di lato sul telefono: %r" % (dove, larghezza))
        dd = b.valuta("Array.from(document.querySelectorAll('dd')).map(d => "
                      "[d.previousElementSibling.textContent, d.getBoundingClientRect().width, "
                      "d.getBoundingClientRect().top >= d.previousElementSibling"
                      ".getBoundingClientRect().bottom])")
        spezzate = b.valuta(PAROLE_SPEZZATE % json_str("h1, h2, dt, dd, li, .memo p"))
        verifica(spezzate == [], "sul telefono, %s: parole spezzate: %r" % (dove, spezzate))
        stretti = [d for d in dd if d[1] < 280 or not d[2]]
        verifica(not stretti, "sul telefono, %s: valori stretti o accanto all'etichetta: %r" %
                 (dove, stretti))
    b.comando("Emulation.clearDeviceMetricsOverride", {})


def prova_su_una_rete_lenta(b, sito):
    """The index on a phone over a slow link: the list is drawn before the search's scripts
    have come, and what they change then moves the page by no more than 0.1."""
    with servito(sito) as base:
        b.comando("Emulation.setDeviceMetricsOverride",
                  {"width": 360, "height": 780, "deviceScaleFactor": 2, "mobile": True})
        b.comando("Network.enable")
        b.comando("Network.emulateNetworkConditions",
                  {"offline": False, "latency": 100, "downloadThroughput": 12000,
                   "uploadThroughput": 12000})
        # Set before the page's own scripts: the shifts, and when the search takes over.
        osservatore = b.comando("Page.addScriptToEvaluateOnNewDocument", {"source": """
            window.__spostamenti = 0;
            new PerformanceObserver(l => { for (const e of l.getEntries())
                if (!e.hadRecentInput) window.__spostamenti += e.value; })
                .observe({type: 'layout-shift', buffered: true});
            new MutationObserver((m, o) => {
                if (!document.documentElement.classList.contains('con-script') &&
                    document.getElementById('conteggio')) {
                    window.__ricerca = performance.now();
                    o.disconnect();
                }
            }).observe(document, {attributes: true, attributeFilter: ['class'],
                                  subtree: true});"""})
        try:
            b.vai("about:blank")
            b.vai(base + "index.html")
            esito = b.valuta("""new Promise(r => { const fine = performance.now() + 20000;
                (function attendi() {
                    if (window.__ricerca === undefined && performance.now() < fine)
                        return setTimeout(attendi, 50);
                    setTimeout(() => r([window.__ricerca, window.__spostamenti,
                        performance.getEntriesByName('first-contentful-paint')
                            .map(e => e.startTime)[0]]), 300);
                })(); })""")
        finally:
            b.comando("Page.removeScriptToEvaluateOnNewDocument", osservatore)
            b.comando("Network.emulateNetworkConditions",
                      {"offline": False, "latency": 0, "downloadThroughput": -1,
                       "uploadThroughput": -1})
            b.comando("Network.disable")
            b.comando("Emulation.clearDeviceMetricsOverride", {})
        ricerca, spostamento, primo_disegno = esito
        verifica(ricerca is not None, "sulla rete lenta la ricerca non è partita entro 20 s")
        verifica(primo_disegno is not None and ricerca is not None and primo_disegno < ricerca,
                 "sulla rete lenta l'elenco non si vede prima degli script della ricerca "
                 "(primo disegno %r, ricerca %r ms)" % (primo_disegno, ricerca))
        verifica(spostamento <= 0.1,
                 "sulla rete lenta l'indice si sposta quando arriva la ricerca: %.3f" %
                 spostamento)


def prova_pagine_dell_elenco(b, sito):
    b.vai("file://" + os.path.join(sito, "index.html"))
    elencate = ["Scheda %03d" % i for i in range(1, 121)]
    verifica(righe_visibili(b) == elencate[:25], "prima pagina: %r" % righe_visibili(b)[:3])
    verifica(conteggio(b) == "Schede trovate: 120 su 120, elencate le prime 25",
             "conteggio: " + conteggio(b))
    b.valuta("document.getElementById('altre').focus()")
    b.tasto("Enter", testo="\r", codice_virtuale=13)
    verifica(righe_visibili(b) == elencate[:50], "seconda pagina: %d" % len(righe_visibili(b)))
    verifica(b.valuta("document.activeElement.textContent") == "Scheda 026",
             "il fuoco non va alla prima scheda aggiunta")
    for _ in range(3):
        b.valuta("document.getElementById('altre').click()")
    verifica(righe_visibili(b) == elencate, "ultima pagina: %d" % len(righe_visibili(b)))
    verifica(b.valuta("document.getElementById('altre').hidden") is True,
             "il pulsante resta con tutte le schede elencate")
    verifica(conteggio(b) == "Schede trovate: 120 su 120", "conteggio: " + conteggio(b))
    # A new search starts again from the first page.
    b.valuta("document.getElementById('testo').focus()")
    b.scrivi("scheda 11")
    verifica(righe_visibili(b) == [t for t in elencate if "11" in t],
             "ricerca di due parole: %r" % righe_visibili(b))
    verifica(conteggio(b) == "Schede trovate: 11 su 120", "conteggio: " + conteggio(b))


@contextlib.contextmanager
def servito(sito):
    """The site from a web server on this machine; yields its address."""
    class Silenzioso(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *argomenti):
            pass

    gestore = functools.partial(Silenzioso, directory=sito)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), gestore)
    filo = threading.Thread(target=server.serve_forever, daemon=True)
    filo.start()
    try:
        yield "http://127.0.0.1:%d/" % server.server_address[1]
    finally:
        server.shutdown()
        server.server_close()


def prova_da_un_server(b, sito):
    # The same site from a web server on this machine: the same search works.
    with servito(sito) as base:
        b.vai(base + "index.html")
        b.valuta("document.getElementById('testo').focus()")
        b.scrivi("citta")
        verifica(righe_visibili(b) == ["Giornalino di classe in rete"],
                 "da un server: %r" % righe_visibili(b))
        nessun_attacco(b, "indice")


def json_str(s):
    return json.dumps(s)


if __name__ == "__main__":
    sys.exit(main())
