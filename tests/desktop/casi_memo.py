"""The memos' lines on every desktop: a card whose memos hold long lines written by another
program, opened and saved under another style or theme, gets the lines the default desktop
gives it (those vd4 pdf assumes when it prints a card).

    python3 casi.py memo-stili --vendrisa BIN --sorgente BIN --scheda FILE
"""

import os

import scrivania as s
from scrivania import Fallito, richiedi

c = None  # the casi module, set by registra

NOME = "memo lunghi.vd4"
TITOLO = "Vendrisa 4.0  - " + NOME

# The desktops besides the default one: what the program's environment says, and a qt6ct
# configuration to write first.
QSS_QT6CT = "/usr/share/qt6ct/qss/fusion-fixes.qss"
QT6CT_WINDOWS = "[Appearance]\nstyle=Windows\n[Interface]\nstylesheets=%s\n" % QSS_QT6CT
DESKTOP = {
    "Windows style": ({"QT_STYLE_OVERRIDE": "windows"}, None),
    "qt6ct theme, Windows style and its fusion-fixes style sheet":
        ({"QT_QPA_PLATFORMTHEME": "qt6ct", "QT_STYLE_OVERRIDE": None}, QT6CT_WINDOWS),
}
PREDEFINITO = {"QT_STYLE_OVERRIDE": "Fusion", "QT_QPA_PLATFORMTHEME": None}


def testo_lungo(seme):
    """One paragraph of some 2,500 characters of words of many lengths, in Windows-1252."""
    parole = ("laboratorio", "di", "informatica", "citt\xe0", "perch\xe9", "\x80", "il",
              "\x93giornalino\x94", "multimedialit\xe0", "a", "ipertesto", "classe", "e",
              "programmazione", "\x96", "rete")
    uscita, i = [], seme
    while sum(len(p) + 1 for p in uscita) < 2500:
        uscita.append(parole[i % len(parole)] + ("," if i % 7 == 0 else ""))
        i = i * 5 + 3
        i %= 1009
    return " ".join(uscita).encode("latin-1")


def scrivi_scheda(percorso):
    with open(c.ARGOMENTI.scheda, "rb") as f:
        intestazione = f.read().split(b"\r\n")[:7]
    righe = intestazione + [b""] * 24
    righe += [b"2 MDescriz", testo_lungo(1), b"fine"]
    righe += [b"1 MHardware", testo_lungo(2)]
    righe += [b"0 MCommenti", b"<FINE>", b""]
    with open(percorso, "wb") as f:
        f.write(b"\r\n".join(righe))


def memo_salvati(percorso):
    """The three memos' lines of a card file, or None while it is not a whole card."""
    with open(percorso, "rb") as f:
        righe = f.read().split(b"\r\n")
    i, memo = 7 + 24, []
    for _ in range(3):
        n = int(righe[i].split()[0])
        memo.append(righe[i + 1:i + 1 + n])
        i += 1 + n
    return memo if righe[i] == b"<FINE>" else None


def apri_e_salva(cartella, ambiente, qt6ct):
    """Starts the editor on a fresh copy of the card, saves it with Salva and gives the saved
    memos' lines; the editor is left running."""
    if qt6ct:
        if not os.path.exists(QSS_QT6CT):
            raise c.Saltato("qt6ct is not installed")
        conf = os.path.join(cartella, "casa", ".config", "qt6ct")
        os.makedirs(conf, exist_ok=True)
        with open(os.path.join(conf, "qt6ct.conf"), "w") as f:
            f.write(qt6ct)
    scheda = os.path.join(cartella, NOME)
    scrivi_scheda(scheda)
    ed = s.Editor(c.ARGOMENTI.vendrisa, cartella, True, argomenti=[scheda], ambiente=ambiente,
                  titolo=TITOLO)
    ed.scheda_salvata = scheda
    ed.clic_su(ed.pulsanti["Salva"])

    def salvata():
        memo = memo_salvati(scheda)
        # One long line comes back as many: the file is the saved one.
        return memo if memo and len(memo[1]) > 1 else None
    ed.memo = richiedi(salvata, "Salva did not write the card back")
    return ed


_RIFERIMENTO = {}


def riferimento(cartella):
    """The memos' lines the default desktop saves, found once per run."""
    if "memo" not in _RIFERIMENTO:
        cartella = os.path.join(cartella, "riferimento")
        os.makedirs(cartella)
        ed = apri_e_salva(cartella, PREDEFINITO, None)
        try:
            _RIFERIMENTO["memo"] = ed.memo
        finally:
            ed.chiudi()
    return _RIFERIMENTO["memo"]


def avvio_desktop(nome):
    def avvio(cartella):
        atteso = riferimento(cartella)
        ambiente, qt6ct = DESKTOP[nome]
        ed = apri_e_salva(cartella, ambiente, qt6ct)
        ed.atteso = atteso
        return ed
    return avvio


def caso_desktop(nome):
    def corsa(ed):
        for memo, salvate, attese in zip(("MDescriz", "MHardware", "MCommenti"), ed.memo,
                                         ed.atteso):
            if salvate == attese:
                continue
            i = next((i for i, (a, b) in enumerate(zip(salvate, attese)) if a != b),
                     min(len(salvate), len(attese)))
            salvata = salvate[i] if i < len(salvate) else b""
            attesa = attese[i] if i < len(attese) else b""
            raise Fallito(
                "with the %s the saved %s broke its lines elsewhere than the default desktop "
                "does: %d lines against %d, line %d of %d characters instead of %d, ending %r "
                "instead of %r" % (nome, memo, len(salvate), len(attese), i + 1, len(salvata),
                                   len(attesa), salvata[-20:], attesa[-20:]))
    return corsa


TRATTINI = ("tecnico-scientifica", "Emilia-Romagna", "italiano-matematica", "socio-culturale",
            "III-A", "2025-2026", "scuola\xadlaboratorio", "Friuli-Venezia", "e/o", "di",
            "la", "collaborazione", "con", "una", "classe")


def testo_con_trattini():
    """A paragraph of hyphenated words among short ones, in Windows-1252: wherever the memo
    wraps, some hyphen or soft hyphen falls near the end of a line."""
    uscita, i = [], 3
    while sum(len(p) + 1 for p in uscita) < 1500:
        uscita.append(TRATTINI[i % len(TRATTINI)])
        i = (i * 7 + 5) % 1013
    return " ".join(uscita).encode("latin-1")


def avvio_trattini(cartella):
    with open(c.ARGOMENTI.scheda, "rb") as f:
        intestazione = f.read().split(b"\r\n")[:7]
    scheda = os.path.join(cartella, NOME)
    with open(scheda, "wb") as f:
        f.write(b"\r\n".join(intestazione + [b""] * 24 + [
            b"1 MDescriz", testo_con_trattini(), b"0 MHardware", b"0 MCommenti", b"<FINE>",
            b""]))
    ed = s.Editor(c.ARGOMENTI.vendrisa, cartella, True, argomenti=[scheda], ambiente=PREDEFINITO,
                  titolo=TITOLO)
    ed.scheda_salvata = scheda
    return ed


def inizi_a_schermo(nodo):
    """Where each display line of a memo starts, as the screen reader reads the lines (a
    line it reads may leave out the blanks that end it)."""
    pyatspi = s._atspi()
    t = nodo.queryText()
    inizi, inizio, n = [], 0, t.characterCount
    while inizio < n:
        _, da, a = t.getTextAtOffset(inizio, pyatspi.TEXT_BOUNDARY_LINE_START)
        if not inizi or da > inizi[-1]:
            inizi.append(da)
        inizio = a if a > inizio else inizio + 1
    return inizi


def caso_trattini(ed):
    """A word typed without a blank is never split where the print-out puts one back: the
    memo on screen and the saved card wrap only after blanks (Emilia- / Romagna would print
    as "Emilia- Romagna"), and the screen shows the lines the card saves."""
    ed.clic_su(ed.pulsanti["Salva"])

    def salvate():
        memo = memo_salvati(ed.scheda_salvata)
        return memo if memo and len(memo[0]) > 1 else None
    righe = [r.decode("cp1252") for r in richiedi(salvate, "Salva did not write the card")[0]]
    strappate = [r for r in righe[:-1] if r.endswith(("-", "\xad", "/")) and " " in r.strip()]
    if strappate:
        raise Fallito("the saved description broke %d lines after a hyphen, e.g. %r" %
                      (len(strappate), strappate[0][-30:]))
    ed.vai_a_pagina("2.1 Descrizione generale")
    inizi = richiedi(lambda: inizi_a_schermo(ed.campi["MDescriz"]) or None,
                     "the description's lines could not be read")
    salvati, n = [], 0
    for r in righe:
        salvati.append(n)
        n += len(r)
    if inizi != salvati:
        i = next((i for i, (a, b) in enumerate(zip(inizi, salvati)) if a != b),
                 min(len(inizi), len(salvati)))
        testo = "".join(righe)
        raise Fallito("the screen shows %d lines, the card saved %d; line %d starts at %r on "
                      "screen, at %r in the card" % (
                          len(inizi), len(salvati), i + 1,
                          testo[inizi[i]:inizi[i] + 20] if i < len(inizi) else None,
                          testo[salvati[i]:salvati[i] + 20] if i < len(salvati) else None))


def registra(casi):
    global c
    c = casi
    for nome in DESKTOP:
        c.riga("memo lines of a saved card: " + nome, "memo-stili", caso_desktop(nome),
               avvio=avvio_desktop(nome))
    c.riga("memo lines end after blanks, on screen as in the saved card", "memo-stili",
           caso_trattini, avvio=avvio_trattini)
