#!/usr/bin/env python3
"""vd4 xlsx read back by a reader that owes nothing to libxlsxwriter (zipfile and
xml.etree): every cell equals what vd4 json says of the same card, every cell is text, the
header is bold and frozen with an autofilter, columns have widths, memos keep their line
breaks, every byte of a card comes back as its character (NUL included), a value that its
escapes take over the cell limit is refused by name. With --libreoffice, LibreOffice's import
instead, which must give the same cells; "SALTATO" when SOFFICE is empty.

Usage: test_xlsx_lettura.py VD4 [--libreoffice SOFFICE]
"""

import csv
import json
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "sito"))
import schede_prova  # noqa: E402

VD4 = sys.argv[1]
CON_LIBREOFFICE = len(sys.argv) > 2 and sys.argv[2] == "--libreoffice"
SOFFICE = sys.argv[3] if CON_LIBREOFFICE and len(sys.argv) > 3 and sys.argv[3] else None
LIMITE = 32767  # characters of a cell, as libxlsxwriter counts the text it is given
NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main",
      "r": "http://schemas.openxmlformats.org/officeDocument/2006/relationships"}
errori = []


def verifica(condizione, messaggio):
    if not condizione:
        errori.append(messaggio)
        print("FALLITO:", messaggio, file=sys.stderr)


# Cards that a spreadsheet likes to turn into something else.
def schede_difficili():
    return [
        {"ETitolo": "00123", "MECap": "00185", "METel": "0612345678", "MEProv": "RM",
         "ECognomec": "1e5", "ENomec": "=SOMMA(A1:A2)", "EAltri": "+39 06 1234",
         "EClassi": "3/4", "ECollaboraz": "TRUE", "MECodice": "1,5",
         "MDescriz": ["prima riga", "", "  rientrata", "ultima  "],
         "MHardware": ["", ""], "EUrls": "_x0041_ non è A",
         "EIndirizzo": " spazi ai lati ", "EComune": "tab\tdentro",
         "EEmails": "controllo\u0001\u001fqui", "ENomes": "€ ‰ Œ Ÿ ÿ \u0081"},
        {},
    ] + schede_con_escape() + schede_al_limite()


def carattere(b):
    # The card's character for byte b (Windows-1252; the five bytes it leaves out as U+0081...).
    return chr(b) if b in (0x81, 0x8D, 0x8F, 0x90, 0x9D) else bytes([b]).decode("cp1252")


# Every byte a card can hold: all but CR and 26, which end a line and the data.
OGNI_BYTE = "".join(carattere(b) for b in range(256) if b not in (0x0D, 0x1A))


# What XML cannot carry, and the letters of an escape typed by the user.
def schede_con_escape():
    return [
        {"ETitolo": "nul\u0000nul", "EAltri": OGNI_BYTE, "EUrls": "_x0041_",
         "EUrle": "_x005F_x0041_", "EComune": "_x1234\u0000_x004a_\u0001_",
         "MDescriz": ["pri\u0000ma riga", OGNI_BYTE, "", "ultima"],
         "MCommenti": ["\u0000", "seconda \u001f", "terza"]},
    ]


# Values that fill a cell to the last character once written: a NUL takes 7 (_x0000_), a
# literal _x0041_ 13 (_x005F_x0041_). Memo lines stay short of 16368 characters, where
# LibreOffice breaks a line of a cell in two.
def schede_al_limite():
    return [
        {"ETitolo": "al limite", "EAltri": "a" * (LIMITE - 7) + "\u0000",
         "EUrls": "b" * (LIMITE - 13) + "_x0041_", "ENomes": "c" * LIMITE,
         "MDescriz": ["d" * 16000, "\u0000" + "e" * 8000, "f" * (LIMITE - 24009)]},
    ]


# One character more each, so each card but the last is skipped, naming its field.
def schede_oltre_il_limite():
    return [
        ("EAltri", {"ETitolo": "oltre 1", "EAltri": "a" * (LIMITE - 6) + "\u0000"}),
        ("EUrls", {"ETitolo": "oltre 2", "EUrls": "b" * (LIMITE - 12) + "_x0041_"}),
        ("MDescriz", {"ETitolo": "oltre 3",
                      "MDescriz": ["d" * 16000, "\u0000" + "e" * 8000, "f" * (LIMITE - 24008)]}),
        ("ENomes", {"ETitolo": "oltre 4", "ENomes": "c" * (LIMITE + 1)}),
        (None, {"ETitolo": "entro", "ENomes": "c" * LIMITE}),
    ]


# File names the path column must keep too (a name may hold any byte but '/' and NUL).
NOMI_STRANI = ["z_x0041_\r\u001a\u0001.vd4", "z\ufffe\uffff.vd4"]


def colonna(riferimento):
    lettere = re.match(r"[A-Z]+", riferimento).group(0)
    n = 0
    for c in lettere:
        n = n * 26 + ord(c) - 64
    return n - 1


def riga_di(riferimento):
    return int(re.search(r"\d+", riferimento).group(0)) - 1


def senza_escape(s):
    # OOXML writes characters XML cannot hold as _xHHHH_, and a literal "_x" as _x005F_x.
    return re.sub(r"_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), s)


def testo_di(si):
    return senza_escape("".join(t.text or "" for t in si.iter("{%s}t" % NS["m"])))


def leggi_xlsx(percorso):
    with zipfile.ZipFile(percorso) as z:
        verifica(z.testzip() is None, "archivio rovinato")
        libro = ET.fromstring(z.read("xl/workbook.xml"))
        fogli = libro.findall("m:sheets/m:sheet", NS)
        verifica(len(fogli) == 1, "fogli: %d" % len(fogli))
        relazioni = ET.fromstring(z.read("xl/_rels/workbook.xml.rels"))
        rid = fogli[0].get("{%s}id" % NS["r"])
        bersaglio = [r.get("Target") for r in relazioni if r.get("Id") == rid][0]
        foglio = ET.fromstring(z.read("xl/" + bersaglio.lstrip("/").replace("xl/", "", 1)))
        condivise = []
        if "xl/sharedStrings.xml" in z.namelist():
            try:
                condivise = [testo_di(si) for si in
                             ET.fromstring(z.read("xl/sharedStrings.xml")).findall("m:si", NS)]
            except ET.ParseError as e:
                verifica(False, "xl/sharedStrings.xml non è XML: %s" % e)
        stili = ET.fromstring(z.read("xl/styles.xml"))
    celle = {}
    tipi = {}
    stile = {}
    for c in foglio.iter("{%s}c" % NS["m"]):
        r = c.get("r")
        chiave = (riga_di(r), colonna(r))
        t = c.get("t")
        tipi[chiave] = t
        stile[chiave] = int(c.get("s", "0"))
        verifica(c.find("m:f", NS) is None, "formula nella cella %s" % r)
        if t == "s":
            n = int(c.find("m:v", NS).text)
            celle[chiave] = condivise[n] if n < len(condivise) else None
        elif t == "inlineStr":
            celle[chiave] = testo_di(c.find("m:is", NS))
        elif c.find("m:v", NS) is not None:
            celle[chiave] = c.find("m:v", NS).text
            verifica(False, "cella %s non di testo (tipo %r)" % (r, t))
    return foglio, stili, celle, tipi, stile


# The heads a secretary filters by: the editor's labels, each once.
ETICHETTE = [
    "File", "Titolo", "Codice", "Tipo", "Nome della scuola", "Indirizzo", "CAP", "Comune", "Prov",
    "Tel", "Indirizzo di posta elettronica della scuola", "URL della scuola",
    "URL specifica dell'esperienza", "Nome del coordinatore", "Cognome del coordinatore",
    "e-mail del coordinatore", "Altri insegnanti", "Classi coinvolte", "Collaborazioni esterne",
] + ["Disciplina %d" % i for i in range(1, 7)] + [
    "Descrizione generale", "Hardware e software", "Commenti"]


def attese(righe_json):
    righe = []
    nomi = ["file"] + schede_prova.CAMPI
    righe.append(ETICHETTE)
    for o in righe_json:
        righe.append([o[n] if not isinstance(o[n], list) else "\n".join(o[n]) for n in nomi])
    return righe


def testo(valore):
    return "\n".join(valore) if isinstance(valore, list) else valore


def breve(valore):
    r = repr(valore)
    return r if len(r) <= 200 else r[:200] + "... (%d caratteri)" % len(valore)


def fai_schede(cartella, schede):
    ingresso = "".join(json.dumps(s, ensure_ascii=False) + "\n" for s in schede)
    r = subprocess.run([VD4, "make", "-d", cartella, "--numera"], input=ingresso.encode(),
                       capture_output=True, timeout=120)
    verifica(r.returncode == 0, "make -d: %s" % r.stderr.decode())
    return sorted(os.path.join(cartella, f) for f in os.listdir(cartella))


def main():
    if CON_LIBREOFFICE and not SOFFICE:
        print("SALTATO: manca LibreOffice con Calc (pacchetto libreoffice-calc-nogui)")
        return 0
    with tempfile.TemporaryDirectory(prefix="vd4-xlsx-") as tmp:
        for v in ("HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                  "XDG_STATE_HOME", "XDG_RUNTIME_DIR"):
            os.environ[v] = os.path.join(tmp, v.lower())
            os.makedirs(os.environ[v], mode=0o700)
        carte = os.path.join(tmp, "schede")
        righe = schede_prova.schede() + schede_difficili()
        file = fai_schede(carte, righe)
        for vecchio, nome in zip(file, NOMI_STRANI):
            os.rename(vecchio, os.path.join(carte, nome))
        file = sorted(os.path.join(carte, f) for f in os.listdir(carte))
        file.append(os.path.join(tmp, "non-esiste.vd4"))
        uscita = os.path.join(tmp, "schede.xlsx")
        r = subprocess.run([VD4, "xlsx", "-o", uscita] + file, capture_output=True, timeout=120)
        verifica(r.returncode == 2, "xlsx con un file mancante: %d" % r.returncode)
        verifica(r.stderr.decode().count("\n") == 1 and "non-esiste.vd4" in r.stderr.decode(),
                 "xlsx stderr: %r" % r.stderr)
        j = subprocess.run([VD4, "json"] + file[:-1], capture_output=True, timeout=120)
        verifica(j.returncode == 0, "json: %s" % j.stderr.decode())
        righe_json = [json.loads(x) for x in j.stdout.decode().splitlines()]
        atteso = attese(righe_json)
        # The cards hold what was asked of make -d, so the cells below hold it too.
        verifica([o["file"] for o in righe_json] == file[:-1], "json: file %r" %
                 [o["file"] for o in righe_json])
        for s in schede_con_escape() + schede_al_limite():
            o = [o for o in righe_json if o["ETitolo"] == s["ETitolo"]]
            verifica(len(o) == 1 and all(testo(o[0][k]) == testo(v) for k, v in s.items()),
                     "la scheda %r non tiene i valori dati" % s["ETitolo"])

        # vd4 csv heads its columns with the field names scripts rely on, and with the same
        # labels as the spreadsheet when asked.
        for opzioni, testa in (([], ["file"] + schede_prova.CAMPI), (["--etichette"], ETICHETTE)):
            c = subprocess.run([VD4, "csv"] + opzioni + file[:1], capture_output=True, timeout=60)
            prima = next(csv.reader(c.stdout.decode("utf-8").splitlines()))
            verifica(c.returncode == 0 and prima == testa,
                     "csv %s: intestazione %r" % (" ".join(opzioni), prima))

        if CON_LIBREOFFICE:
            libreoffice(uscita, atteso, tmp)
        else:
            controlla_xlsx(uscita, atteso, file, carte, tmp)
    if errori:
        print("%d controlli falliti" % len(errori), file=sys.stderr)
        return 1
    print("ok")
    return 0


def controlla_xlsx(uscita, atteso, file, carte, tmp):
    foglio, stili, celle, tipi, stile = leggi_xlsx(uscita)
    for i, riga in enumerate(atteso):
        for k, valore in enumerate(riga):
            letto = celle.get((i, k), "")
            verifica(letto == valore,
                     "cella %d,%d: %s invece di %s" % (i, k, breve(letto), breve(valore)))
    fuori = [c for c in celle if c[0] >= len(atteso) or c[1] >= len(atteso[0])]
    verifica(not fuori, "celle in più: %r" % fuori)

    # The header: bold, frozen, with an autofilter over every row.
    xf = stili.findall("m:cellXfs/m:xf", NS)
    font = stili.findall("m:fonts/m:font", NS)
    for k in range(len(atteso[0])):
        f = font[int(xf[stile[(0, k)]].get("fontId", "0"))]
        verifica(f.find("m:b", NS) is not None, "intestazione %d non in grassetto" % k)
    pannello = foglio.find("m:sheetViews/m:sheetView/m:pane", NS)
    verifica(pannello is not None and pannello.get("ySplit") == "1" and
             pannello.get("state") == "frozen", "intestazione non bloccata")
    filtro = foglio.find("m:autoFilter", NS)
    verifica(filtro is not None and filtro.get("ref") == "A1:AB%d" % len(atteso),
             "filtro automatico: %r" % (filtro.attrib if filtro is not None else None))
    # Every column has a width, the memos a wrapping text format.
    larghezze = {}
    for c in foglio.findall("m:cols/m:col", NS):
        for n in range(int(c.get("min")), int(c.get("max")) + 1):
            larghezze[n - 1] = (float(c.get("width")), int(c.get("style", "0")))
    verifica(sorted(larghezze) == list(range(28)), "colonne senza larghezza")
    verifica(all(4 <= w <= 70 for w, _ in larghezze.values()), "larghezze: %r" % larghezze)
    verifica(larghezze[1][0] > larghezze[7][0], "la colonna del titolo non è più larga")
    for k in range(25, 28):
        al = xf[larghezze[k][1]].find("m:alignment", NS)
        verifica(al is not None and al.get("wrapText") == "1", "memo %d senza a capo" % k)
    for (i, k), t in tipi.items():
        verifica(t in ("s", "inlineStr", None), "tipo %r in %d,%d" % (t, i, k))
        numfmt = xf[stile[(i, k)]].get("numFmtId")
        verifica(numfmt == "49", "cella %d,%d non in formato testo (%r)" % (i, k, numfmt))

    # Outputs that must be refused, leaving everything as it was.
    prima = open(file[0], "rb").read()
    for nome, argomenti, codice in [
            ("uscita uguale a una scheda", ["-o", file[0]] + file[:2], 2),
            ("uscita che è una cartella", ["-o", carte] + file[:1], 2),
            ("nessuna scheda valida", ["-o", os.path.join(tmp, "vuoto.xlsx"),
                                       os.path.join(tmp, "non-esiste.vd4")], 2),
            ("nessuna scheda valida, file non schede", ["-o", os.path.join(tmp, "v.xlsx"),
                                                        uscita], 1)]:
        r = subprocess.run([VD4, "xlsx"] + argomenti, capture_output=True, timeout=120)
        verifica(r.returncode == codice, "%s: %d %r" % (nome, r.returncode, r.stderr))
    verifica(open(file[0], "rb").read() == prima, "una scheda è stata toccata")
    verifica(not os.path.exists(os.path.join(tmp, "vuoto.xlsx")) and
             not os.path.exists(os.path.join(tmp, "v.xlsx")), "scritto senza schede valide")
    verifica(not [f for f in os.listdir(tmp) if f.startswith(".vd4-xlsx-")],
             "file provvisori rimasti")

    # A value that its escapes take over the limit: the card is skipped by name, exit code 1,
    # and the other cards are written.
    casi = schede_oltre_il_limite()
    file_oltre = fai_schede(os.path.join(tmp, "oltre"), [s for _, s in casi])
    u = os.path.join(tmp, "oltre.xlsx")
    r = subprocess.run([VD4, "xlsx", "-o", u] + file_oltre, capture_output=True, timeout=120)
    verifica(r.returncode == 1, "oltre il limite: %d %r" % (r.returncode, r.stderr))
    messaggi = r.stderr.decode().splitlines()
    verifica(len(messaggi) == 4, "oltre il limite: %r" % messaggi)
    for f, (campo, s) in zip(file_oltre, casi):
        m = [x for x in messaggi if x.startswith(f + ": ")]
        if campo is None:
            verifica(not m, "%s saltata: %r" % (f, m))
            continue
        verifica(len(m) == 1 and ("il valore di %s supera i %d caratteri" % (campo, LIMITE)) in
                 m[0] and m[0].endswith(", scheda saltata"), "%s: %r" % (campo, m))
        # A value shorter than the limit says why it is not.
        verifica(bool(m) and ("_xHHHH_" in m[0]) == (len(testo(s[campo])) <= LIMITE),
                 "%s senza il perché: %r" % (campo, m))
    if os.path.exists(u):
        celle_oltre = leggi_xlsx(u)[2]
        verifica(sorted({c[0] for c in celle_oltre}) == [0, 1] and
                 celle_oltre.get((1, 0)) == file_oltre[-1] and
                 celle_oltre.get((1, 4)) == "c" * LIMITE, "oltre il limite: righe scritte")
    else:
        verifica(False, "oltre il limite: %s non scritto" % u)


def libreoffice(uscita, atteso, tmp):
    # LibreOffice's import, out as CSV in UTF-8 with every cell quoted.
    r = subprocess.run([SOFFICE, "--headless", "--norestore", "--nolockcheck",
                        "-env:UserInstallation=file://" + os.path.join(tmp, "lo"),
                        "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true",
                        "--outdir", os.path.join(tmp, "lo-out"), uscita],
                       capture_output=True, timeout=240)
    csv_file = os.path.join(tmp, "lo-out", "schede.csv")
    verifica(r.returncode == 0 and os.path.exists(csv_file),
             "LibreOffice: %d %s" % (r.returncode, r.stderr.decode()))
    if not os.path.exists(csv_file):
        return
    with open(csv_file, encoding="utf-8", newline="") as f:
        letto = list(csv.reader(f))
    verifica(len(letto) == len(atteso), "LibreOffice: %d righe" % len(letto))
    for i, (a, b) in enumerate(zip(atteso, letto)):
        b += [""] * (len(a) - len(b))
        for k, (x, y) in enumerate(zip(a, b)):
            verifica(x == y, "LibreOffice, cella %d,%d: %s invece di %s" % (i, k, breve(y),
                                                                              breve(x)))
        verifica(len(b) == len(a), "LibreOffice, riga %d: %d celle" % (i, len(b)))


if __name__ == "__main__":
    sys.exit(main())
