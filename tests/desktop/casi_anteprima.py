"""The print preview: File > Anteprima di stampa... on a card that runs onto a third page
shows its pages, warns once however often the preview is drawn again, and changes nothing."""

import os
import shutil

import scrivania as s
from scrivania import Fallito, attendi, richiedi, tasto

QUI = os.path.dirname(os.path.abspath(__file__))
SCHEDA = os.path.join(QUI, "data", "tre_pagine.vd4")
TITOLO = "Anteprima di stampa"
AVVISO = "Attenzione: la scheda supera le due facciate, si prega di ridurre."


def avvio_scheda_lunga(c):
    def avvio(cartella):
        scheda = os.path.join(cartella, "tre_pagine.vd4")
        shutil.copy(SCHEDA, scheda)
        return s.Editor(c.ARGOMENTI.vendrisa, cartella, True, argomenti=[scheda],
                        titolo="Vendrisa 4.0  - tre_pagine.vd4")
    return avvio


def etichette(finestra):
    return [n.name for n in s.discendenti(finestra, lambda n: s.ruolo(n) == "label") if n.name]


def pulsante(finestra, nome):
    return richiedi(lambda: [b for b in s.discendenti(
        finestra, lambda n: s.ruolo(n) in ("push button", "toggle button") and n.name == nome)],
        "the preview had no button %r" % nome)[0]


def caso_avviso_una_volta(c, via):
    def corsa(ed):
        c.scegli(ed, "File", "Anteprima di stampa...", via)
        box = c.finestra_nuova(ed, "AVVISO", "the preview of a card of three pages gave no "
                               "\"AVVISO\" (windows: %s)" % [w.name for w in ed.finestre()])
        if AVVISO not in etichette(box):
            raise Fallito("the warning read %r" % etichette(box))
        anteprima = c.finestra_nuova(ed, TITOLO, "no window \"%s\" beside the warning" % TITOLO)
        c.premi_pulsante(ed, box, ["OK", "&OK"])
        richiedi(lambda: not ed.finestra("AVVISO"), "OK did not close the warning")
        richiedi(lambda: "Pagine: 3" in etichette(anteprima),
                 "the preview did not show three pages (it showed %r)" % etichette(anteprima))
        # Drawn again: zoomed in and out, fitted, and again.
        for nome in ("Ingrandisci", "Ingrandisci", "Riduci", "Pagina intera"):
            ed.clic_su(pulsante(anteprima, nome))
            if attendi(lambda: ed.finestra("AVVISO"), 0.7):
                raise Fallito("the warning came again after %s" % nome)
        tasto("Escape")
        richiedi(lambda: not ed.finestra(TITOLO), "Escape did not close the preview")
        if attendi(lambda: ed.finestra("AVVISO"), 1):
            raise Fallito("the warning came again after the preview closed")
        if ed.modificato():
            raise Fallito("the preview marked the card modified")
        if c.errore_mostrato(ed):
            raise Fallito("an error box showed: " + c.errore_mostrato(ed))
    return corsa


def registra(c):
    for via in ("mouse", "alt"):
        c.riga("preview of a card of three pages by %s: three pages, one warning" % via,
               "anteprima", caso_avviso_una_volta(c, via), avvio=avvio_scheda_lunga(c))
