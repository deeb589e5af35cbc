#!/usr/bin/env python3
"""vd4 xlsx read back by a reader that owes nothing to libxlsxwriter (zipfile and
xml.etree): every cell equals what vd4 json says of the same card, every cell is text, the
header is bold and frozen with an autofilter, columns have widths, memos keep their line
breaks. When LibreOffice is installed, its import must give the same cells.

Usage: test_xlsx_lettura.py VD4 [SOFFICE]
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
SOFFICE = sys.argv[2] if len(sys.argv) > 2 and sys.argv[2] else None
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
    ]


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
            condivise = [testo_di(si) for si in
                         ET.fromstring(z.read("xl/sharedStrings.xml")).findall("m:si", NS)]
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
            celle[chiave] = condivise[int(c.find("m:v", NS).text)]
        elif t == "inlineStr":
            celle[chiave] = testo_di(c.find("m:is", NS))
        elif c.find("m:v", NS) is not None:
            celle[chiave] = c.find("m:v", NS).text
            verifica(False, "cella %s non di testo (tipo %r)" % (r, t))
    return foglio, stili, celle, tipi, stile


def attese(righe_json):
    righe = []
    nomi = ["file"] + schede_prova.CAMPI
    righe.append(nomi)
    for o in righe_json:
        righe.append([o[n] if not isinstance(o[n], list) else "\n".join(o[n]) for n in nomi])
    return righe


def main():
    with tempfile.TemporaryDirectory(prefix="vd4-xlsx-") as tmp:
        for v in ("HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                  "XDG_STATE_HOME", "XDG_RUNTIME_DIR"):
            os.environ[v] = os.path.join(tmp, v.lower())
            os.makedirs(os.environ[v], mode=0o700)
        carte = os.path.join(tmp, "schede")
        righe = schede_prova.schede() + schede_difficili()
        ingresso = "".join(json.dumps(s, ensure_ascii=False) + "\n" for s in righe)
        r = subprocess.run([VD4, "make", "-d", carte, "--numera"], input=ingresso.encode(),
                           capture_output=True, timeout=120)
        verifica(r.returncode == 0, "make -d: %s" % r.stderr.decode())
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

        foglio, stili, celle, tipi, stile = leggi_xlsx(uscita)
        for i, riga in enumerate(atteso):
            for k, valore in enumerate(riga):
                letto = celle.get((i, k), "")
                verifica(letto == valore, "cella %d,%d: %r invece di %r" % (i, k, letto, valore))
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

        if SOFFICE:
            libreoffice(uscita, atteso, tmp)
    if errori:
        print("%d controlli falliti" % len(errori), file=sys.stderr)
        return 1
    print("ok")
    return 0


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
        # Characters below U+0020 but tab and line break do not survive a CSV export.
        a = [re.sub(r"[\x00-\x08\x0b-\x1f]", "", x) for x in a]
        b = [re.sub(r"[\x00-\x08\x0b-\x1f]", "", x) for x in b]
        b += [""] * (len(a) - len(b))
        verifica(a == b, "LibreOffice, riga %d: %r invece di %r" % (i, b, a))


if __name__ == "__main__":
    sys.exit(main())
