"""The real-desktop cases of the editor: one table, run a group at a time.

    python3 casi.py GROUP --vendrisa BIN --sorgente BIN --scheda FILE [--solo SUBSTRING]

Each case starts the real program afresh in a folder of its own, drives it through the X
server and reads it through AT-SPI. A failing case says what a user would have seen.
"""

import argparse
import os
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import traceback

import scrivania as s
from scrivania import Fallito, attendi, richiedi, tasto, scrivi, clic

ARGOMENTI = None

LINEA = ["ENomes", "ETitolo"]
TIPI_CAMPO = {  # kind of field -> the field used for it, and its page
    "line": ("ENomes", "1.1 Scuola"),
    "masked": ("MECap", "1.1 Scuola"),
    "combo": ("CBTipo", "1.1 Scuola"),
    "memo": ("MCommenti", "3 - Commenti"),
}
STATUS_NON_MEMORIZZABILE = "carattere non memorizzabile nella scheda"
CP1252_EXTRA = set("€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ") | {chr(c) for c in (0x81, 0x8D, 0x8F, 0x90, 0x9D)}


def chiamato(campo):
    """A field as the user knows it: the caption beside it."""
    if not campo:
        return "no field"
    return '"%s" (%s)' % (s.CAMPI.get(campo, campo), campo)


def memorizzabile(carattere):
    return ord(carattere) < 0x80 or 0xA0 <= ord(carattere) <= 0xFF or carattere in CP1252_EXTRA


# ------------------------------------------------------------------------------ helpers


def prepara(ed, focus):
    """Puts the focus where a row wants it: none, line, masked-complete, masked-incomplete,
    combo or memo."""
    if focus == "none":
        return None
    if focus.startswith("masked"):
        ed.entra("MECap")
        tasto("Home")  # the hint's own advice: start at the first position
        s.scrivi("40100" if focus == "masked-complete" else "12")
        richiedi(lambda: ed.testo_campo("MECap").startswith("40100" if focus ==
                 "masked-complete" else "12"), "typing into CAP did not show the digits")
        return "MECap"
    campo, pagina = TIPI_CAMPO[focus]
    ed.vai_a_pagina(pagina)
    ed.entra(campo)
    parola = {"line": "Liceo", "combo": "LS", "memo": "Note"}[focus]
    s.scrivi(parola)
    richiedi(lambda: ed.testo_campo(campo) == parola, "typing %r into %s showed %r" % (
        parola, campo, ed.testo_campo(campo)))
    return campo


def attendi_menu(ed, nome, come):
    if not attendi(lambda: ed.menu_aperto() == nome):
        aperto = ed.menu_aperto()
        errore = errore_mostrato(ed)
        raise Fallito("%s did not open the %s menu (%s)" % (
            come, nome, "an error box said: " + errore if errore else
            ("the %s menu opened instead" % aperto) if aperto else "nothing opened"))


def errore_mostrato(ed):
    for w in ed.altre_finestre():
        testi = [n.name for n in s.discendenti(w, lambda n: s.ruolo(n) == "label") if n.name]
        if testi:
            return "%s: %s" % (w.name, " ".join(testi))
    return None


def voci_mostrate(ed, nome):
    lista = s.figli(ed.menu[nome])[0]
    return [v.name for v in s.figli(lista) if s.ruolo(v) == "menu item"]


def chiudi_menu(ed, via="alt"):
    """Closes the open menu as it was opened: a second click on its title, or Escape, and a
    second Escape when the menu bar kept the keyboard (a second one in a masked field would
    undo its edit)."""
    nome = ed.menu_aperto()
    if via == "mouse" and nome:
        ed.clic_su(ed.menu[nome])
    else:
        tasto("Escape")
        richiedi(lambda: ed.menu_aperto() is None, "Escape did not close the menu")
        if attendi(lambda: any("fuoco" in s.stati(m) for m in ed.menu.values()), 0.5):
            tasto("Escape")
    richiedi(lambda: ed.menu_aperto() is None and not any(
        "fuoco" in s.stati(m) for m in ed.menu.values()), "the menu bar kept the keyboard")


def modifica_atteso(ed, atteso, quando):
    stato = attendi(lambda: ed.modifica_attiva() == (atteso, atteso)) and (atteso, atteso) \
        or ed.modifica_attiva()
    if stato != (atteso, atteso):
        raise Fallito("%s the Modifica menu was %s and the cut/copy/paste buttons %s" % (
            quando, "usable" if stato[0] else "grey", "usable" if stato[1] else "grey"))


def alt(lettera):
    tasto("alt+" + lettera)


def finestra_nuova(ed, titolo, frase, inizio=False, scadenza=s.ATTESA):
    return richiedi(lambda: ed.finestra(titolo, inizio=inizio), frase, scadenza)


def premi_pulsante(ed, finestra, testi):
    """Clicks the button of a dialog whose caption is one of testi."""
    pulsanti = richiedi(lambda: [b for b in s.discendenti(finestra, lambda n: s.ruolo(n) ==
                                                           "push button" and n.name in testi)],
                        "the dialog %r had no button %s" % (finestra.name, "/".join(testi)))
    ed.clic_su(pulsanti[0])


def rispondi(ed, risposta):
    box = richiedi(lambda: not ed.vivo() or ed.finestra("Dati modificati"),
                   "no \"Dati modificati\" question was asked")
    if box is True:
        raise Fallito("the program ended at once (exit code %d) without asking to save the "
                      "changed card" % ed.processo.returncode)
    premi_pulsante(ed, box, {"Si": ["Sì", "&Sì"], "No": ["No", "&No"],
                             "Annulla": ["Annulla", "&Annulla"]}[risposta])
    richiedi(lambda: not ed.finestra("Dati modificati") or not ed.vivo(),
             "the \"Dati modificati\" question did not go away")


def dialogo_file(ed, titolo, percorso):
    """Types a path into the file dialog and presses Enter."""
    d = finestra_nuova(ed, titolo, "the file dialog \"%s\" did not open" % titolo)
    richiedi(lambda: any("fuoco" in s.stati(n) for n in s.discendenti(
        d, lambda n: s.ruolo(n) in ("text", "combo box", "entry"))),
        "the file dialog had no field for the name under the caret")
    tasto("ctrl+a")
    scrivi(percorso)
    tasto("Return")
    richiedi(lambda: not ed.finestra(titolo), "the file dialog stayed open after Enter")


def cambia_scheda(ed):
    """A change a user makes: a word typed into Indirizzo."""
    ed.entra("EIndirizzo")
    scrivi("Via Po")
    richiedi(ed.modificato, "typing into Indirizzo did not show MOD")


# --------------------------------------------------------------------------- the cases


def caso_menu(focus, via):
    """Every menu opens, by mouse or by Alt, and lists its entries; the field keeps the focus."""
    def corsa(ed):
        campo = prepara(ed, focus)
        prima = ed.testo_campo(campo) if campo else None
        modifica = focus in ("line", "masked-complete", "masked-incomplete", "memo")
        modifica_atteso(ed, modifica, "with the focus in %s" % chiamato(campo))
        for nome, voci in s.MENU.items():
            if nome == "Modifica" and not modifica:
                if via == "mouse":
                    ed.clic_su(ed.menu[nome])
                else:
                    alt("m")
                if attendi(lambda: ed.menu_aperto(), 1):
                    raise Fallito("the grey Modifica menu opened with the focus %s" % focus)
                tasto("Escape")
                continue
            come = ("a click on %s" % nome) if via == "mouse" else \
                "Alt+%s with the focus in %s" % (nome[0], chiamato(campo))
            if via == "mouse":
                ed.clic_su(ed.menu[nome])
            else:
                alt(nome[0].lower())
            attendi_menu(ed, nome, come)
            mostrate = voci_mostrate(ed, nome)
            if mostrate != voci:
                raise Fallito("the %s menu listed %s" % (nome, mostrate))
            chiudi_menu(ed, via)
            if campo:
                if not attendi(lambda: ed.ha_fuoco(campo)):
                    raise Fallito("after the %s menu closed the caret was no longer in %s" %
                                  (nome, chiamato(campo)))
                if ed.testo_campo(campo) != prima:
                    raise Fallito("%s changed the text of %s from %r to %r" % (
                        come, chiamato(campo), prima, ed.testo_campo(campo)))
            if modifica:
                modifica_atteso(ed, True, "after the %s menu closed" % nome)
        if errore_mostrato(ed):
            raise Fallito("an error box showed: " + errore_mostrato(ed))
    return corsa


def scegli(ed, menu, voce, via):
    if via == "mouse":
        ed.clic_su(ed.menu[menu])
        attendi_menu(ed, menu, "a click on " + menu)
        nodo = richiedi(lambda: [v for v in s.figli(s.figli(ed.menu[menu])[0])
                                 if v.name == voce and "visibile" in s.stati(v)],
                        "the entry %s did not show" % voce)[0]
        ed.clic_su(nodo)
    else:
        alt(menu[0].lower())
        attendi_menu(ed, menu, "Alt+" + menu[0])
        tasto(ACCESSO[voce])
    richiedi(lambda: not ed.vivo() or ed.menu_aperto() is None,
             "the %s menu stayed open after %s was chosen" % (menu, voce))


ACCESSO = {"Nuovo": "n", "Apri...": "a", "Salva": "v", "Salva con nome...": "c",
           "Stampa...": "s", "Anteprima di stampa...": "t", "Esci": "e", "Taglia": "t", "Copia": "c", "Incolla": "i",
           "Seleziona tutto": "s", "Scuola": "s", "Autori": "a", "Discipline": "d",
           "Descrizione": "c", "Hard&Soft": "h", "Commenti": "m", "Aiuto...": "a",
           "Informazioni...": "i"}


def caso_voce(menu, voce, via):
    """One menu entry, chosen by mouse or by its access key with the caret in a field."""
    # Alt from a combo box: the access keys from the other kinds of field have rows of their own.
    campo = "ENomes" if menu == "Modifica" or via == "mouse" else "CBTipo"

    def corsa(ed):
        ed.entra(campo)
        if menu == "File":
            voce_file(ed, campo, voce, via)
        elif menu == "Modifica":
            scrivi("Liceo")
            richiedi(lambda: ed.testo_campo("ENomes") == "Liceo", "typing into Nome failed")
            voce_modifica(ed, voce, via)
        elif menu == "Visualizza":
            pagina = s.PAGINE[s.MENU["Visualizza"].index(voce)]
            if pagina == "1.1 Scuola":
                ed.vai_a_pagina("3 - Commenti")
            scegli(ed, menu, voce, via)
            if not attendi(lambda: ed.pagina() == pagina):
                raise Fallito("Visualizza > %s showed page %s instead of %s" % (
                    voce, ed.pagina(), pagina))
        else:
            scegli(ed, menu, voce, via)
            if voce == "Informazioni...":
                finestra_nuova(ed, "Informazioni su...", "Informazioni... showed no about box")
                tasto("Return")
                richiedi(lambda: not ed.finestra("Informazioni su..."),
                         "Enter did not close the about box")
            else:
                if not attendi(lambda: ed.altre_finestre()):
                    raise Fallito("Aiuto... opened no help window")
    return corsa


def voce_file(ed, campo, voce, via):
    if voce == "Nuovo":
        scrivi("Liceo")
        richiedi(ed.modificato, "typing into %s did not show MOD" % campo)
        scegli(ed, "File", voce, via)
        rispondi(ed, "No")
        richiedi(lambda: ed.testo_campo(campo) == "" and not ed.modificato(),
                 "Nuovo, answered No, did not clear the card")
    elif voce in ("Apri...", "Salva", "Salva con nome..."):
        titolo = "Apri scheda di documentazione" if voce == "Apri..." else \
            "Salva scheda di documentazione"
        scegli(ed, "File", voce, via)
        finestra_nuova(ed, titolo, "%s did not open the dialog \"%s\"" % (voce, titolo))
        tasto("Escape")
        richiedi(lambda: not ed.finestra(titolo), "Escape did not close the file dialog")
    elif voce == "Stampa...":
        scegli(ed, "File", voce, via)
        richiedi(lambda: ed.altre_finestre(), "Stampa... opened no print dialog")
        tasto("Escape")
        richiedi(lambda: not ed.altre_finestre(), "Escape did not close the print dialog")
    elif voce == "Anteprima di stampa...":
        scegli(ed, "File", voce, via)
        finestra_nuova(ed, "Anteprima di stampa", "%s opened no preview" % voce)
        tasto("Escape")
        richiedi(lambda: not ed.finestra("Anteprima di stampa"),
                 "Escape did not close the preview")
    elif voce == "Esci":
        scegli(ed, "File", voce, via)
        codice = ed.stato_uscita()
        if codice != 0:
            raise Fallito("File > Esci on an unchanged card left the program %s" % (
                "running" if codice is None else "with exit code %d" % codice))


def voce_modifica(ed, voce, via):
    s.vuota_appunti()
    if voce == "Seleziona tutto":
        scegli(ed, "Modifica", voce, via)
        tasto("ctrl+c")
        if attendi(lambda: s.leggi_appunti() == "Liceo") is None:
            raise Fallito("Seleziona tutto did not select the whole text of Nome")
        return
    tasto("ctrl+a")
    if voce == "Incolla":
        s.appunti("Scuola")
        tasto("End")
    scegli(ed, "Modifica", voce, via)
    attese = {"Taglia": ("", "Liceo"), "Copia": ("Liceo", "Liceo"),
              "Incolla": ("LiceoScuola", None)}[voce]
    if not attendi(lambda: ed.testo_campo("ENomes") == attese[0]):
        raise Fallito("Modifica > %s left Nome holding %r instead of %r" % (
            voce, ed.testo_campo("ENomes"), attese[0]))
    if attese[1] and attendi(lambda: s.leggi_appunti() == attese[1]) is None:
        raise Fallito("Modifica > %s put %r on the clipboard" % (voce, s.leggi_appunti()))


def caso_voci_da(focus, via):
    """One entry of each menu chosen with the focus in a kind of field: the entry acts, and the
    letter that chose it never reaches the field."""
    def corsa(ed):
        campo = prepara(ed, focus)
        prima = ed.testo_campo(campo) if campo else None
        modifica = focus in ("line", "masked-complete", "masked-incomplete", "memo")

        def invariato(dopo):
            if campo and ed.testo_campo(campo) != prima:
                raise Fallito("choosing %s changed %s from %r to %r" % (
                    dopo, chiamato(campo), prima, ed.testo_campo(campo)))

        scegli(ed, "File", "Salva con nome...", via)
        finestra_nuova(ed, "Salva scheda di documentazione",
                       "File > Salva con nome... with the focus in %s opened no dialog" %
                       chiamato(campo))
        tasto("Escape")
        richiedi(lambda: not ed.finestra("Salva scheda di documentazione"),
                 "Escape did not close the save dialog")
        invariato("File > Salva con nome...")
        scegli(ed, "Aiuto", "Informazioni...", via)
        finestra_nuova(ed, "Informazioni su...", "Aiuto > Informazioni... showed no about box")
        tasto("Return")
        richiedi(lambda: not ed.finestra("Informazioni su..."), "Enter did not close the box")
        invariato("Aiuto > Informazioni...")
        if errore_mostrato(ed):
            raise Fallito("an error box showed: " + errore_mostrato(ed))
        if modifica:
            richiedi(lambda: ed.ha_fuoco(campo), "after the about box the caret was not in " +
                     campo)
            scegli(ed, "Modifica", "Seleziona tutto", via)
            richiedi(lambda: ed.ha_fuoco(campo), "after Modifica > Seleziona tutto the caret "
                     "was not in " + chiamato(campo))
            s.vuota_appunti()
            tasto("ctrl+c")
            atteso = prima.rstrip(".") if focus.startswith("masked") else prima
            if atteso and attendi(lambda: (s.leggi_appunti() or "").rstrip(".") == atteso) \
                    is None:
                raise Fallito("Modifica > Seleziona tutto in %s did not select its text" %
                              chiamato(campo))
        if focus != "masked-incomplete":
            scegli(ed, "Visualizza", "Autori", via)
            if not attendi(lambda: ed.pagina() == "1.2 Autori e riferimenti"):
                raise Fallito("Visualizza > Autori with the focus in %s showed %s" % (
                    campo, ed.pagina()))
    return corsa


def caso_comandi_modifica(tipo, via):
    """Cut, copy, paste and select all on a kind of field, by menu, toolbar or shortcut."""
    campi = {"line": ("ETitolo", "1.2 Autori e riferimenti", "Giornalino"),
             "masked": ("METel", "1.1 Scuola", "051123"),
             "memo": ("MDescriz", "2.1 Descrizione generale", "Giornalino")}
    campo, pagina, parola = campi[tipo]

    def comando(ed, nome):
        if via == "menu":
            scegli(ed, "Modifica", nome, "mouse")
        elif via == "toolbar":
            ed.clic_su(ed.pulsanti[nome])
        else:
            tasto({"Taglia": "ctrl+x", "Copia": "ctrl+c", "Incolla": "ctrl+v",
                   "Seleziona tutto": "ctrl+a"}[nome])

    def valore(ed):
        return ed.testo_campo(campo).rstrip(".") if tipo == "masked" else ed.testo_campo(campo)

    def corsa(ed):
        ed.vai_a_pagina(pagina)
        modifica_atteso(ed, False, "before any field had the focus")
        ed.entra(campo)
        modifica_atteso(ed, True, "with the caret in %s" % chiamato(campo))
        scrivi(parola)
        richiedi(lambda: valore(ed) == parola, "typing %r into %s showed %r" % (
            parola, campo, valore(ed)))
        s.vuota_appunti()
        if via == "toolbar":
            tasto("ctrl+a")  # no toolbar button selects all
        else:
            comando(ed, "Seleziona tutto")
        comando(ed, "Copia")
        if attendi(lambda: s.leggi_appunti() == parola) is None:
            raise Fallito("Copia by %s in %s put %r on the clipboard" % (
                via, campo, s.leggi_appunti()))
        comando(ed, "Taglia")
        if not attendi(lambda: valore(ed) == ""):
            raise Fallito("Taglia by %s left %r in %s" % (via, valore(ed), campo))
        comando(ed, "Incolla")
        if not attendi(lambda: valore(ed) == parola):
            raise Fallito("Incolla by %s put %r into %s instead of %r" % (
                via, valore(ed), campo, parola))
        if not ed.ha_fuoco(campo):
            raise Fallito("the edit commands by %s took the caret out of %s" % (
                via, chiamato(campo)))
        modifica_atteso(ed, True, "after the edit commands by %s" % via)
    return corsa


# -- hostile text
TESTI = {
    "LF": "ab\ncd",
    "CRLF": "ab\r\ncd",
    "byte26": "ab\x1acd",
    "non-CP1252": "a\u2192b\u2265c\U0001F600d",
    "long": "x" * 700,
}
# The same for a digit field, so that the mask has something to take beside the hostile part.
TESTI_CIFRE = {
    "LF": "12\n34",
    "CRLF": "12\r\n34",
    "byte26": "12\x1a34",
    "non-CP1252": "1\u21922\u22653\U0001F6004",
    "long": "9" * 700,
}
LIMITI = {"ENomes": 65, "MECap": 5, "CBTipo": None, "CBDisciplina1": 25, "MCommenti": 500}


def incolla(ed, campo, metodo, testo_ostile):
    nodo = ed.campi[campo]
    if metodo == "ctrl+v":
        s.appunti(testo_ostile)
        ed.entra(campo)
        tasto("ctrl+v")
    elif metodo == "middle":
        s.appunti(testo_ostile, "primary")
        ed.entra(campo)  # the click moves the caret; the middle click pastes there
        x, y, w, h = s.estensione(nodo)
        clic(x + min(12, w // 2), y + min(h // 2, 10), 2)
    elif metodo == "context":
        s.appunti(testo_ostile)
        ed.entra(campo)
        x, y, w, h = s.estensione(nodo)
        prima = s.menu_a_comparsa()
        clic(x + min(12, w // 2), y + min(h // 2, 10), 3)
        # Qt keeps pop-up menus out of the accessibility tree: the X server shows it instead.
        richiedi(lambda: s.menu_a_comparsa() > prima,
                 "a right click into %s showed no context menu" % chiamato(campo))
        tasto("i")  # "&Incolla"
        richiedi(lambda: s.menu_a_comparsa() == prima,
                 "the context menu of %s stayed open after Incolla" % campo)
    elif metodo == "drop":
        percorso = os.path.join(ed.cartella, "trascina.txt")
        with open(percorso, "w", encoding="utf-8", newline="") as f:
            f.write(testo_ostile)
        sorgente = subprocess.Popen([ARGOMENTI.sorgente, percorso], stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
        try:
            pyatspi = s._atspi()
            finestra = richiedi(lambda: [w for a in s.figli(pyatspi.Registry.getDesktop(0))
                                         if a.get_process_id() == sorgente.pid
                                         for w in s.figli(a) if "visibile" in s.stati(w)],
                                "the drag source did not show")[0]
            sx, sy = s.centro(finestra)
            x, y, w, h = s.estensione(nodo)
            # X drag and drop hands the drop over in several round trips between the source
            # and the target; on a loaded machine the release can come before the target has
            # answered the last position, and nothing is dropped. A user drops again: so does
            # the case, once, and only when nothing at all arrived.
            for _ in range(2):
                s.xdotool("mousemove", sx, sy, "mousedown", "1")
                # Each step waits until the server has moved the pointer, so the drag sees
                # every position; the last two land inside the field.
                for passo in range(1, 9):
                    s.xdotool("mousemove", "--sync", sx + (x + 12 - sx) * passo // 8,
                              sy + (y + h // 2 - sy) * passo // 8)
                s.xdotool("mousemove", "--sync", x + 14, y + h // 2, "mouseup", "1")
                if attendi(lambda: ed.testo_campo(campo) != ""):
                    break
        finally:
            sorgente.terminate()
            sorgente.wait()
    else:
        raise ValueError(metodo)


def caso_ostile(campo, metodo, nome_testo):
    """Hostile text pasted or dropped: the field holds only what a card can store."""
    pagina = "3 - Commenti" if campo.startswith("M") and not campo.startswith("ME") else \
        "1.3 Discipline coinvolte" if campo == "CBDisciplina1" else "1.1 Scuola"
    memo = pagina == "3 - Commenti"

    def corsa(ed):
        mascherato = campo.startswith("ME")
        ed.vai_a_pagina(pagina)
        incolla(ed, campo, metodo, (TESTI_CIFRE if mascherato else TESTI)[nome_testo])
        arrivato = attendi(lambda: ed.testo_campo(campo).strip(".") != "",
                           2 if mascherato and metodo in ("drop", "middle") else s.ATTESA)
        valore = ed.testo_campo(campo)
        # The storable part of the text arrives. A masked field takes neither drops nor the
        # X selection (it pastes only what its own commands paste), so it may stay empty there.
        if not arrivato and not (mascherato and metodo in ("drop", "middle")):
            raise Fallito("pasting %s by %s into %s put nothing at all into it" % (
                nome_testo, metodo, chiamato(campo)))
        contenuto = valore.replace("\n", "") if memo else valore
        cattivi = [c for c in contenuto if c in "\r\n\x1a" or not memorizzabile(c)]
        if cattivi:
            raise Fallito("after pasting %s by %s, %s held %s, which the card cannot store" % (
                nome_testo, metodo, chiamato(campo), ", ".join("U+%04X" % ord(c) for c in cattivi)))
        limite = LIMITI[campo]
        lunghezza = len(valore) + (valore.count("\n") if memo else 0)
        if limite and lunghezza > limite:
            raise Fallito("after pasting %s by %s, %s held %d characters, beyond its limit %d"
                          % (nome_testo, metodo, chiamato(campo), lunghezza, limite))
        # A masked field refuses these as it refuses any letter; the free-text fields say why.
        if nome_testo == "non-CP1252" and not campo.startswith("ME"):
            if not attendi(lambda: STATUS_NON_MEMORIZZABILE in ed.status1.name):
                raise Fallito("pasting arrows and an emoji by %s into %s dropped them without a "
                              "word: the status line read %r" % (metodo, chiamato(campo),
                                                                  ed.status1.name))
        if not ed.vivo():
            raise Fallito("the program ended after the paste")
    return corsa


def caso_salva_dopo_incolla(campo, metodo):
    """A line break pasted into a one-line field must not make the card unsavable."""
    def corsa(ed):
        incolla(ed, campo, metodo, "Liceo\nScientifico")
        attendi(lambda: ed.testo_campo(campo) != "")
        percorso = os.path.join(ed.cartella, "incollata.vd4")
        scegli(ed, "File", "Salva con nome...", "mouse")
        dialogo_file(ed, "Salva scheda di documentazione", percorso)
        if attendi(lambda: errore_mostrato(ed), 1.5):
            raise Fallito("the card could not be saved: " + errore_mostrato(ed))
        if not attendi(lambda: os.path.exists(percorso) and not ed.modificato()):
            raise Fallito("Salva con nome wrote no card after a line break was pasted into %s"
                          % campo)
        with open(percorso, "rb") as f:
            righe = f.read().split(b"\r\n")
        # Seven header lines, then the fields in catalogue order: CBTipo third, ENomes fourth.
        riga_campo = righe[7 + {"CBTipo": 2, "ENomes": 3}[campo]]
        if len(righe) != 7 + 24 + 3 + 1 + 1 or riga_campo not in (b"Liceo", b"Liceo Scientifico"):
            raise Fallito("the saved card is broken: the line of %s reads %r and the file has %d "
                          "lines; opened again, its fields would shift" % (
                              campo, riga_campo, len(righe) - 1))
    return corsa


def caso_alt_fuori_campo(azione):
    """Access keys typed while the caret is in a field are not text for the field."""
    def corsa(ed):
        if azione == "alt-f-e-exits":
            ed.entra("ENomes")
            alt("f")
            attendi_menu(ed, "File", "Alt+F in Nome")
            tasto("e")
            codice = ed.stato_uscita(5)
            if codice != 0:
                raise Fallito("Alt+F, E in Nome did not exit: Nome now reads %r" % (
                    ed.testo_campo("ENomes") if ed.vivo() else codice))
        elif azione == "bare-alt-keeps-modifica":
            ed.entra("ENomes")
            tasto("alt")
            tasto("Escape")
            modifica_atteso(ed, True, "after Alt was pressed and released in Nome")
            alt("m")
            attendi_menu(ed, "Modifica", "Alt+M in Nome after a bare Alt")
            chiudi_menu(ed)
        elif azione == "alt-m-select-all":
            ed.entra("ENomes")
            scrivi("Liceo")
            alt("m")
            attendi_menu(ed, "Modifica", "Alt+M while typing in Nome")
            tasto("s")
            s.vuota_appunti()
            tasto("ctrl+c")
            if attendi(lambda: s.leggi_appunti() == "Liceo") is None:
                raise Fallito("Alt+M, S in Nome did not select all of it")
        elif azione == "memo-gauge-stays":
            ed.vai_a_pagina("3 - Commenti")
            ed.entra("MCommenti")
            richiedi(ed.indicatore_visibile, "entering Commenti showed no fill gauge")
            alt("f")
            attendi_menu(ed, "File", "Alt+F in Commenti")
            if not ed.indicatore_visibile():
                raise Fallito("Alt+F in Commenti made the fill gauge disappear")
            chiudi_menu(ed)
            if not attendi(ed.indicatore_visibile):
                raise Fallito("after Alt+F and Escape in Commenti the fill gauge was gone")
        elif azione == "cap-incomplete-no-error":
            prepara(ed, "masked-incomplete")
            alt("f")
            attendi_menu(ed, "File", "Alt+F in CAP holding 12")
            chiudi_menu(ed)
    return corsa


def caso_chiusura(via, stato, risposta):
    """Closing by the close box, Alt+F4, Esci or SIGTERM, on an unchanged or changed card."""
    def corsa(ed):
        if stato == "changed":
            cambia_scheda(ed)
        percorso = os.path.join(ed.cartella, "chiusura")
        if via == "close-box":
            clic_chiusura(ed)
        elif via == "alt-f4":
            tasto("alt+F4")
        elif via == "esci":
            ed.clic_su(ed.pulsanti["Esci"])
        elif via == "sigterm":
            ed.processo.send_signal(signal.SIGTERM)
        if stato == "changed":
            rispondi(ed, risposta)
            if risposta == "Si":
                dialogo_file(ed, "Salva scheda di documentazione", percorso)
        atteso_vivo = stato == "changed" and risposta == "Annulla"
        codice = ed.stato_uscita(2 if atteso_vivo else s.ATTESA)
        come = {"close-box": "the close box", "alt-f4": "Alt+F4", "esci": "the Esci button",
                "sigterm": "SIGTERM"}[via]
        if atteso_vivo:
            if codice is not None:
                raise Fallito("%s answered Annulla ended the program (exit code %d): the changes "
                              "were lost" % (come, codice))
            if not ed.modificato():
                raise Fallito("%s answered Annulla left the card without MOD" % come)
            return
        if codice is None:
            raise Fallito("%s did not end the program%s" % (
                come, "" if stato == "changed" else " on an unchanged card"))
        if codice != 0:
            raise Fallito("%s ended the program with exit code %d%s" % (
                come, codice, ", without asking to save" if stato == "changed" else ""))
        if risposta == "Si" and not os.path.exists(percorso + ".vd4"):
            raise Fallito("%s answered Sì ended the program without writing the card" % come)
    return corsa


def clic_chiusura(ed):
    """A click on the window manager's close button, at the right end of the title bar."""
    from Xlib import display as xdisplay
    x, y, w, h = s.estensione(ed.principale)
    d = xdisplay.Display()
    try:
        atomo = d.intern_atom("_NET_FRAME_EXTENTS")
        radice = d.screen().root
        finestre = radice.get_full_property(d.intern_atom("_NET_CLIENT_LIST"), 0).value
        for id_ in finestre:
            f = d.create_resource_object("window", id_)
            if (f.get_wm_name() or "") == ed.titolo():
                sinistra, destra, sopra, sotto = f.get_full_property(atomo, 0).value
                break
        else:
            raise Fallito("the window manager listed no window titled %r" % ed.titolo())
    finally:
        d.close()
    clic(x + w + destra - 10, y - sopra // 2)


def caso_file(comando):
    """Open, Save as and Copia da... through the real file dialogs, with a typed path."""
    def corsa(ed):
        scheda = os.path.join(ed.cartella, "esempio.vd4")
        shutil.copy(ARGOMENTI.scheda, scheda)
        if comando == "open":
            ed.clic_su(ed.pulsanti["Apri"])
            dialogo_file(ed, "Apri scheda di documentazione", scheda)
            if not attendi(lambda: ed.titolo() == "Vendrisa 4.0  - esempio.vd4"):
                raise Fallito("after opening esempio.vd4 the caption read %r" % ed.titolo())
            if ed.testo_campo("ENomes") != 'Scuola media "G. Verdi"' or ed.modificato():
                raise Fallito("after opening esempio.vd4 Nome read %r%s" % (
                    ed.testo_campo("ENomes"), " and MOD showed" if ed.modificato() else ""))
        elif comando == "ctrl-s-saves":
            ed.clic_su(ed.pulsanti["Apri"])
            dialogo_file(ed, "Apri scheda di documentazione", scheda)
            if not attendi(lambda: ed.titolo() == "Vendrisa 4.0  - esempio.vd4", 3):
                raise Fallito("after opening esempio.vd4 the caption read %r" % ed.titolo())
            cambia_scheda(ed)
            tasto("ctrl+s")
            if not attendi(lambda: not ed.modificato(), 3):
                raise Fallito("Ctrl+S on the named, changed esempio.vd4 left MOD showing")
            with open(scheda, "rb") as f:
                if b"Via Po" not in f.read():
                    raise Fallito("Ctrl+S did not write the typed address into esempio.vd4")
        elif comando == "save-as-no-extension":
            cambia_scheda(ed)
            scegli(ed, "File", "Salva con nome...", "mouse")
            dialogo_file(ed, "Salva scheda di documentazione", os.path.join(ed.cartella, "nuova"))
            if not attendi(lambda: os.path.exists(os.path.join(ed.cartella, "nuova.vd4"))):
                raise Fallito("Salva con nome with the typed name \"nuova\" wrote no nuova.vd4")
            richiedi(lambda: ed.titolo() == "Vendrisa 4.0  - nuova.vd4" and not ed.modificato(),
                     "after Salva con nome the caption read %r" % ed.titolo())
            with open(os.path.join(ed.cartella, "nuova.vd4"), "rb") as f:
                if b"Via Po" not in f.read():
                    raise Fallito("nuova.vd4 did not hold the typed address")
        elif comando == "save-as-overwrite-cancel":
            cambia_scheda(ed)
            scegli(ed, "File", "Salva con nome...", "mouse")
            dialogo_file(ed, "Salva scheda di documentazione", scheda)
            box = finestra_nuova(ed, "AVVISO - salva con nome",
                                 "saving over esempio.vd4 asked nothing")
            premi_pulsante(ed, box, ["Annulla", "&Annulla"])
            richiedi(lambda: ed.modificato() and ed.titolo() == s.TITOLO_NUOVO,
                     "cancelling the overwrite question changed the card's state")
            with open(scheda, "rb") as f, open(ARGOMENTI.scheda, "rb") as g:
                if f.read() != g.read():
                    raise Fallito("cancelling the overwrite question still overwrote the file")
        elif comando == "copy-from":
            ed.clic_su(ed.campi["CBTipo"])  # page 1.1 is shown at start
            tasto("Escape")
            bottone = [n for n in s.discendenti(ed.principale, lambda n: s.ruolo(n) ==
                                                "push button" and n.name == "Copia da...",
                                                dentro=lambda n: s.ruolo(n) != "combo box")][0]
            ed.clic_su(bottone)
            dialogo_file(ed, "Apri scheda di documentazione", scheda)
            if not attendi(lambda: ed.testo_campo("ENomes") == 'Scuola media "G. Verdi"'):
                raise Fallito("Copia da... esempio.vd4 left Nome reading %r" %
                              ed.testo_campo("ENomes"))
            if not ed.modificato() or ed.titolo() != s.TITOLO_NUOVO:
                raise Fallito("after Copia da... MOD was %s and the caption %r" % (
                    "missing" if not ed.modificato() else "shown", ed.titolo()))
            if ed.testo_campo("ETitolo") != "":
                raise Fallito("Copia da... also copied the title, which is not school data")
    return corsa


def caso_pagine(via):
    """Page switching by the tabs, Ctrl+Tab and the toolbar."""
    def corsa(ed):
        if via == "tabs":
            for pagina in ["1.3 Discipline coinvolte", "2.2 Hardware e software", "3 - Commenti",
                           "1.2 Autori e riferimenti"]:
                ed.vai_a_pagina(pagina)
        elif via == "ctrl-tab":
            ed.entra("ENomes")
            tasto("ctrl+Tab")
            if not attendi(lambda: ed.pagina() != "1.1 Scuola"):
                raise Fallito("Ctrl+Tab in Nome did not move to another page")
        elif via == "toolbar":
            attese = ["1.2 Autori e riferimenti", "1.3 Discipline coinvolte",
                      "2.1 Descrizione generale", "2.2 Hardware e software", "3 - Commenti",
                      "3 - Commenti"]
            for attesa in attese:
                ed.clic_su(ed.pulsanti[">"])
                if not attendi(lambda: ed.pagina() == attesa):
                    raise Fallito("\">\" showed %s instead of %s" % (ed.pagina(), attesa))
            ed.clic_su(ed.pulsanti["<"])
            richiedi(lambda: ed.pagina() == "2.2 Hardware e software",
                     "\"<\" from 3 - Commenti did not show 2.2 Hardware e software")
            ed.clic_su(ed.pulsanti["<<"])
            richiedi(lambda: ed.pagina() == "1.1 Scuola", "\"<<\" did not show 1.1 Scuola")
        elif via == "toolbar-from-memo":
            ed.vai_a_pagina("2.1 Descrizione generale")
            ed.entra("MDescriz")
            modifica_atteso(ed, True, "with the caret in the description")
            ed.clic_su(ed.pulsanti[">"])
            richiedi(lambda: ed.pagina() == "2.2 Hardware e software", "\">\" did not move on")
            modifica_atteso(ed, False, "after \">\" left the description")
            if ed.indicatore_visibile():
                raise Fallito("the fill gauge stayed after \">\" left the memo")
    return corsa


def caso_segnalazione(quale):
    """What a screen reader or the status line tells the user."""
    def corsa(ed):
        if quale == "toolbar-names":
            senza = [p for p in s.PULSANTI[:7] if ed.pulsanti[p].name.strip() != p]
            if senza:
                raise Fallito("a screen reader announced the toolbar buttons %s only as "
                              "\"button\" or by another name (%s)" % (", ".join(senza), ", ".join(
                                  repr(ed.pulsanti[p].name) for p in senza)))
        elif quale == "combo-keeps-label":
            for campo, valore in (("CBTipo", "LS"), ("CBDisciplina1", "Italiano")):
                etichetta = ed.nomi_iniziali[campo]
                ed.vai_a_pagina("1.1 Scuola" if campo == "CBTipo" else "1.3 Discipline coinvolte")
                ed.entra(campo)
                scrivi(valore)
                richiedi(lambda: ed.testo_campo(campo) == valore, "typing into %s failed" % campo)
                tasto("Tab")
                if not attendi(lambda: ed.campi[campo].name == etichetta):
                    raise Fallito("once %s held %r a screen reader called it %r instead of %r" % (
                        campo, valore, ed.campi[campo].name, etichetta))
        elif quale == "typed-arrow-said":
            ed.entra("ENomes")
            scrivi("a\u2192b")
            richiedi(lambda: ed.testo_campo("ENomes").startswith("a"), "typing into Nome failed")
            if "\u2192" in ed.testo_campo("ENomes"):
                raise Fallito("Nome took the arrow \u2192, which a card cannot store")
            if not attendi(lambda: STATUS_NON_MEMORIZZABILE in ed.status1.name):
                raise Fallito("the typed arrow vanished without a word: the status line read %r"
                              % ed.status1.name)
        elif quale == "refused-leaves-unchanged":
            for campo in ("ENomes", "EIndirizzo"):
                for carattere in ("\u2192", "\U0001F600"):
                    ed.entra(campo)
                    scrivi(carattere)
                    richiedi(lambda: STATUS_NON_MEMORIZZABILE in ed.status1.name,
                             "typing %r into %s showed no refusal" % (carattere, chiamato(campo)))
                    if ed.testo_campo(campo) != "":
                        raise Fallito("%s took %r" % (chiamato(campo), ed.testo_campo(campo)))
                    if attendi(ed.modificato, scadenza=0.5):
                        raise Fallito("%r refused in %s left the card as it was, yet \"MOD\" "
                                      "lit up" % (carattere, chiamato(campo)))
            esci(ed, "after the refused characters")
    return corsa


def caso_senza_wm(azione):
    """Without a window manager: nothing activates the window before the first click."""
    def corsa(ed):
        if azione == "first-click-enables":
            ed.entra("ENomes")
            modifica_atteso(ed, True, "after the first click into Nome")
            ed.clic_su(ed.menu["Modifica"])
            attendi_menu(ed, "Modifica", "a click on Modifica after the first click into Nome")
            chiudi_menu(ed)
        elif azione in ("menus-mouse", "menus-alt"):
            caso_menu("line", "mouse" if azione == "menus-mouse" else "alt")(ed)
        elif azione == "esci-changed":
            cambia_scheda(ed)
            scegli(ed, "File", "Esci", "mouse")
            rispondi(ed, "No")
            codice = ed.stato_uscita()
            if codice != 0:
                raise Fallito("Esci answered No left the program %s" % (
                    "running" if codice is None else "with exit code %d" % codice))
    return corsa


# ------------------------------------------------------------- at home on today's desktop

SCHERMO = (1280, 1024)  # the suite's Xvfb screen


class Saltato(Exception):
    """A case that cannot run on this machine; the message says what is missing."""


def campi_esempio(ed, come):
    attesi = {"ENomes": 'Scuola media "G. Verdi"', "ETitolo": "Il giornalino di classe in rete"}
    for campo, atteso in attesi.items():
        if not attendi(lambda: ed.testo_campo(campo) == atteso):
            raise Fallito("%s %s read %r instead of %r" % (
                come, chiamato(campo), ed.testo_campo(campo), atteso))
    if ed.modificato():
        raise Fallito("%s MOD showed on a card nobody had changed" % come)


def prima_della_scheda(ed, come):
    if ed.con_informazioni != ["Informazioni su..."]:
        raise Fallito("%s showed %s together with the about box, not the about box first" % (
            come, ed.con_informazioni))


def installazione(cartella):
    """A per-user install of the build, as a teacher does it: cmake --install --prefix."""
    prefisso = os.path.join(cartella, "casa", ".local")
    r = subprocess.run(["cmake", "--install", ARGOMENTI.build, "--prefix", prefisso],
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120,
                       env={k: v for k, v in os.environ.items() if k != "DESTDIR"})
    if r.returncode != 0:
        raise Fallito("cmake --install failed: " + r.stdout.decode(errors="replace")[-300:])
    dati = os.path.join(prefisso, "share")
    if not os.path.exists(os.path.join(dati, "mime", "mime.cache")):
        raise Fallito("the per-user install left no MIME cache: a double click would not know "
                      "a .vd4 is a card")
    return prefisso, dati


def avvio_doppio_clic(cartella):
    for programma in ("xdg-open", "mimetype"):
        if not shutil.which(programma):
            raise Saltato("manca %s (xdg-utils, libfile-mimeinfo-perl)" % programma)
    prefisso, dati = installazione(cartella)
    scheda = os.path.join(cartella, "a card with spaces.vd4")
    shutil.copy(ARGOMENTI.scheda, scheda)
    binario = os.path.join(prefisso, "bin", "vendrisa")
    ambiente = {"PATH": os.path.join(prefisso, "bin") + ":/usr/bin:/bin",
                "XDG_DATA_HOME": dati, "XDG_DATA_DIRS": "/usr/share",
                "XDG_CURRENT_DESKTOP": "X-Generic", "DESKTOP_SESSION": None,
                "XDG_CONFIG_DIRS": os.path.join(cartella, "vuota")}
    try:
        return s.Editor(binario, cartella, True, comando=["xdg-open", scheda],
                        ambiente=ambiente, titolo="Vendrisa 4.0  - a card with spaces.vd4")
    except Fallito as e:
        raise Fallito("a double click on \"a card with spaces.vd4\" (xdg-open): %s" % e)


def caso_doppio_clic(ed):
    """The card opened by xdg-open, as a file manager's double click does: the about box came
    first (the harness closed it), then the card's caption and its fields."""
    if os.path.realpath("/proc/%d/exe" % ed.pid) != ed.binario:
        raise Fallito("the double click started another program than the installed editor")
    prima_della_scheda(ed, "a double click on the card")
    campi_esempio(ed, "after a double click on \"a card with spaces.vd4\"")


def avvio_argomento(cartella):
    scheda = os.path.join(cartella, "la mia scheda.vd4")
    shutil.copy(ARGOMENTI.scheda, scheda)
    return s.Editor(ARGOMENTI.vendrisa, cartella, True, argomenti=[scheda],
                    titolo="Vendrisa 4.0  - la mia scheda.vd4")


def caso_argomento(ed):
    prima_della_scheda(ed, "vendrisa \"la mia scheda.vd4\"")
    campi_esempio(ed, "after vendrisa \"la mia scheda.vd4\"")


def avvio_non_scheda(cartella):
    falso = os.path.join(cartella, "appunti.vd4")
    with open(falso, "wb") as f:
        f.write(b"Lista della spesa\r\npane, latte\r\n")
    return s.Editor(ARGOMENTI.vendrisa, cartella, True, argomenti=[falso], titolo=None)


def caso_non_scheda(ed):
    """vendrisa FILE on a file that is no card: the message of Apri, then an empty card."""
    box = attendi(lambda: ed.finestra("ERRORE in Apri"))
    if not box:
        raise Fallito("vendrisa appunti.vd4 (not a card) showed no \"ERRORE in Apri\" message "
                      "(the program showed %s)" % [w.name for w in ed.finestre()])
    testi = [n.name for n in s.discendenti(box, lambda n: s.ruolo(n) == "label")]
    if "Errore nel formato del file letto, lettura annullata" not in testi:
        raise Fallito("the message on a file that is no card read %r" % testi)
    tasto("Return")
    richiedi(lambda: not ed.finestra("ERRORE in Apri"), "Enter did not close the message")
    principale = richiedi(lambda: ed.finestra(s.TITOLO_NUOVO, ruoli=("frame",)),
                          "after the message the window did not show an empty card")
    ed.principale = principale
    ed._indicizza()
    if ed.testo_campo("ENomes") or ed.modificato():
        raise Fallito("after the message on a file that is no card the window was not empty")


def finestra_x(pid, nome):
    """(left, top, right, bottom) on the screen of the program's window titled nome, the
    window manager's frame included; None while it is not mapped and framed."""
    from Xlib import display as xdisplay, X
    d = xdisplay.Display()
    try:
        radice = d.screen().root
        elenco = radice.get_full_property(d.intern_atom("_NET_CLIENT_LIST"), 0)
        for id_ in elenco.value if elenco else []:
            w = d.create_resource_object("window", id_)
            p = w.get_full_property(d.intern_atom("_NET_WM_PID"), 0)
            if not p or p.value[0] != pid or (w.get_wm_name() or "") != nome:
                continue
            cornice = w.get_full_property(d.intern_atom("_NET_FRAME_EXTENTS"), 0)
            if not cornice or w.get_attributes().map_state != X.IsViewable:
                return None
            sinistra, destra, sopra, sotto = cornice.value
            g = w.get_geometry()
            origine = w.translate_coords(radice, 0, 0)
            x, y = -origine.x, -origine.y
            return (x - sinistra, y - sopra, x + g.width + destra, y + g.height + sotto)
        return None
    finally:
        d.close()


def bordi_fermi(ed):
    """The main window's frame once the window manager has stopped moving it."""
    ultima = [None]

    def ferma():
        ora = finestra_x(ed.pid, ed.titolo())
        uguale = ora == ultima[0]
        ultima[0] = ora
        return uguale and ora
    return richiedi(ferma, "the main window was never framed, or kept moving")


def avvio_impostazioni_rotte(cartella):
    """A settings file of random bytes where the editor keeps its own."""
    impostazioni = os.path.join(cartella, "casa", ".config", "Vendrisa")
    os.makedirs(impostazioni, mode=0o700)
    with open(os.path.join(impostazioni, "vendrisa.conf"), "wb") as f:
        f.write(bytes((i * 131 + 7) % 256 for i in range(4096)))
    return s.Editor(ARGOMENTI.vendrisa, cartella, True)


def caso_posto_ricordato(ed):
    """A broken settings file is ignored; the window moved and resized by the user comes back
    there at the next start."""
    sinistra, sopra, destra, sotto = bordi_fermi(ed)
    if destra - sinistra < 640 or sotto - sopra < 430:
        raise Fallito("with a broken settings file the window was %dx%d, below 640x430" % (
            destra - sinistra, sotto - sopra))
    finestra = subprocess.run(["xdotool", "search", "--pid", str(ed.pid), "--name",
                               "^Vendrisa 4.0"], stdout=subprocess.PIPE, check=True,
                              timeout=20).stdout.split()[0].decode()
    s.xdotool("windowsize", finestra, 760, 520)
    s.xdotool("windowmove", finestra, 120, 90)
    spostata = bordi_fermi(ed)
    if spostata == (sinistra, sopra, destra, sotto):
        raise Fallito("xdotool could not move the window")
    scegli(ed, "File", "Esci", "alt")
    if ed.stato_uscita() != 0:
        raise Fallito("File > Esci did not end the program")
    ed.chiudi()
    di_nuovo = s.Editor(ARGOMENTI.vendrisa, ed.cartella, True)
    try:
        ora = bordi_fermi(di_nuovo)
    finally:
        di_nuovo.chiudi()
    if ora != spostata:
        raise Fallito("the window left at %r came back at %r" % (spostata, ora))


def caso_aiuto_sullo_schermo(ed):
    """Aiuto > Aiuto... opens the help window wholly on the screen, frame included."""
    scegli(ed, "Aiuto", "Aiuto...", "alt")
    aiuto = richiedi(lambda: ed.altre_finestre(), "Aiuto... opened no help window")[0]
    nome = aiuto.name
    bordi = richiedi(lambda: finestra_x(ed.pid, nome),
                     "the window manager never framed the help window %r" % nome)
    # Placement may follow the frame by a moment: two equal readings in a row are the answer.
    ultima = [bordi]

    def ferma():
        ora = finestra_x(ed.pid, nome)
        uguale = ora == ultima[0]
        ultima[0] = ora
        return uguale and ora
    bordi = richiedi(ferma, "the help window kept moving")
    sinistra, sopra, destra, sotto = bordi
    fuori = []
    if sinistra < 0:
        fuori.append("its left edge %d pixels beyond the screen" % -sinistra)
    if sopra < 0:
        fuori.append("its title bar %d pixels above the screen" % -sopra)
    if destra > SCHERMO[0]:
        fuori.append("its right edge %d pixels beyond the screen" % (destra - SCHERMO[0]))
    if sotto > SCHERMO[1]:
        fuori.append("its bottom %d pixels below the %d-pixel screen" % (
            sotto - SCHERMO[1], SCHERMO[1]))
    if fuori:
        raise Fallito("the help window opened with %s (frame %s)" % (", ".join(fuori), bordi))


def avvio_lang_c(cartella):
    os.makedirs(os.path.join(cartella, "Compiti"))
    shutil.copy(ARGOMENTI.scheda, os.path.join(cartella, "esempio.vd4"))
    os.utime(os.path.join(cartella, "esempio.vd4"), (1735732800, 1735732800))  # 1 Jan 2025
    return s.Editor(ARGOMENTI.vendrisa, cartella, True, ambiente={
        "LC_ALL": None, "LANG": "C", "LANGUAGE": None, "LC_MESSAGES": None, "LC_TIME": None,
        "LC_NUMERIC": None, "LC_CTYPE": None})


def riga_di_tabella(finestra, nome):
    """The texts of the table row whose cell is called nome, in the first view below finestra
    that lays it out in columns; None if none does."""
    for cella in s.discendenti(finestra, lambda n: n.name == nome and s.ruolo(n) in (
            "table cell", "tree item", "list item")):
        vista = cella.parent
        try:
            tabella = vista.queryTable()
        except NotImplementedError:
            continue
        if tabella.nColumns < 2:
            continue
        riga = tabella.getRowAtIndex(cella.getIndexInParent())
        celle = [tabella.getAccessibleAt(riga, c) for c in range(tabella.nColumns)]
        testi = [c.name if c is not None else None for c in celle]
        if nome in testi:
            return testi
    return None


def caso_lang_c(ed):
    """With LANG=C the open dialog speaks Italian: folder type, sizes, dates and buttons."""
    ed.clic_su(ed.pulsanti["Apri"])
    d = finestra_nuova(ed, "Apri scheda di documentazione", "Apri opened no file dialog")
    richiedi(lambda: any("fuoco" in s.stati(n) for n in s.discendenti(
        d, lambda n: s.ruolo(n) in ("text", "combo box", "entry"))),
        "the file dialog had no field for the name under the caret")
    tasto("ctrl+a")
    scrivi(ed.cartella + "/")
    tasto("Return")

    def celle():
        return [n.name for n in s.discendenti(d, lambda n: s.ruolo(n) in (
            "table cell", "list item", "tree item"))]
    righe = richiedi(lambda: "Compiti" in celle() and "esempio.vd4" in celle() and celle(),
                     "the file dialog did not list the folder's contents")
    pulsanti = {n.name for n in s.discendenti(d, lambda n: s.ruolo(n) == "push button")}
    inglese = [c for c in righe if c in ("Folder", "File Folder") or "bytes" in c or
               c.endswith((" AM", " PM"))]
    if inglese:
        raise Fallito("with LANG=C the open dialog listed %s in English" % inglese)
    for attesa in ("Cartella",):
        if attesa not in righe:
            raise Fallito("with LANG=C the open dialog called the folder %r, not \"Cartella\"" %
                          [c for c in righe if c not in ("Compiti", "esempio.vd4")])
    mancano = [b for b in ("Apri", "Annulla") if not any(
        p.replace("&", "") == b for p in pulsanti)]
    if mancano:
        raise Fallito("with LANG=C the open dialog had no button %s (it had %s)" % (
            "/".join(mancano), sorted(pulsanti)))
    # The card's row of the detailed view, by the view's table: its size and date as Italian
    # writes them. The list view's items (exposed too from Qt 6.8 on) have no columns.
    riga = riga_di_tabella(d, "esempio.vd4")
    data = time.strftime("%d/%m/%y %H:%M", time.localtime(1735732800))
    if riga is None or "907 byte" not in riga or data not in riga:
        raise Fallito("with LANG=C the open dialog showed esempio.vd4 as %s, not with "
                      "\"907 byte\" and the date %s" % (riga, data))
    tasto("Escape")


def dizionario_italiano():
    cartelle = [os.path.join(c, "hunspell") for c in
                (os.environ.get("XDG_DATA_DIRS") or "/usr/local/share:/usr/share").split(":")]
    return any(f.startswith("it_") and f.endswith(".dic") for c in cartelle
               if os.path.isdir(c) for f in os.listdir(c))


def pixel_rossi(x, y, w, h):
    """How many pixels of the screen's rectangle are red, as a spelling underline is (its
    wave is antialiased: pale reds count too)."""
    from Xlib import display as xdisplay, X
    d = xdisplay.Display()
    try:
        img = d.screen().root.get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF)
    finally:
        d.close()
    dati = img.data
    return sum(1 for i in range(0, len(dati) - 3, 4)
               if dati[i + 2] - max(dati[i + 1], dati[i]) > 80)


def sotto_parola(ed, campo, inizio, fine):
    """The red pixels in the band from the middle of the word's letters to just below them."""
    pyatspi = s._atspi()
    t = ed.campi[campo].queryText()
    x, y, w, h = t.getRangeExtents(inizio, fine, pyatspi.DESKTOP_COORDS)
    if w <= 0 or h <= 0:
        x0, y0, w0, h0 = t.getCharacterExtents(inizio, pyatspi.DESKTOP_COORDS)
        x1, y1, w1, h1 = t.getCharacterExtents(fine - 1, pyatspi.DESKTOP_COORDS)
        x, y, w, h = x0, y0, x1 + w1 - x0, h0
    return pixel_rossi(x, y + h // 2, w, h // 2 + 4), (x, y, w, h)


def scrivi_parola_sbagliata(ed):
    """Types "Una esperienzza " into the description (the misspelt word at 4-15), then moves
    the pointer off the word, so that no tooltip covers its underline."""
    ed.vai_a_pagina("2.1 Descrizione generale")
    ed.entra("MDescriz")
    scrivi("Una esperienzza ")
    richiedi(lambda: ed.testo_campo("MDescriz") == "Una esperienzza ",
             "typing into the description showed %r" % ed.testo_campo("MDescriz"))
    mx, my, mw, mh = s.estensione(ed.campi["MDescriz"])
    s.muovi(mx + mw - 5, my + mh - 5)


def caso_ortografia_menu(ed):
    """A misspelt word typed into a memo is underlined in red (read from the screen: the
    underline is drawn, not a property of the text a screen reader gets), and the first
    suggestion of its context menu, chosen by keyboard, corrects it."""
    if not dizionario_italiano():
        raise Saltato("nessun dizionario italiano di Hunspell (pacchetto hunspell-it)")
    scrivi_parola_sbagliata(ed)
    rosso = attendi(lambda: sotto_parola(ed, "MDescriz", 4, 15)[0] > 5 and
                    sotto_parola(ed, "MDescriz", 4, 15), 3)
    if not rosso:
        raise Fallito("the misspelt word \"esperienzza\" was not underlined in red (%d red "
                      "pixels under it at %s)" % sotto_parola(ed, "MDescriz", 4, 15))
    buono = sotto_parola(ed, "MDescriz", 0, 3)[0]
    if buono:
        raise Fallito("the correct word \"Una\" was underlined too (%d red pixels)" % buono)
    _, (x, y, w, h) = rosso
    prima = s.menu_a_comparsa()
    clic(x + w // 2, y + h // 2, 3)
    # Qt keeps pop-up menus out of the accessibility tree: the X server shows it instead.
    richiedi(lambda: s.menu_a_comparsa() > prima,
             "a right click on \"esperienzza\" opened no context menu")
    tasto("Down")  # the first entry: the best suggestion
    tasto("Return")
    richiedi(lambda: s.menu_a_comparsa() == prima,
             "the context menu stayed open after its first entry was chosen")
    atteso = "Una esperienza "
    if not attendi(lambda: ed.testo_campo("MDescriz") == atteso):
        raise Fallito("choosing the first entry of the context menu on \"esperienzza\" left "
                      "the description reading %r instead of %r" % (
                          ed.testo_campo("MDescriz"), atteso))
    richiedi(ed.modificato, "after the correction MOD did not show")
    if not attendi(lambda: sotto_parola(ed, "MDescriz", 4, 14)[0] == 0):
        raise Fallito("the corrected word \"esperienza\" was still underlined")


def avvio_scheda_errori(cartella):
    with open(ARGOMENTI.scheda, "rb") as f:
        dati = f.read()
    sbagliata = dati.replace(b"Gli alunni hanno scritto", b"Gli alunnni hano scrito")
    if sbagliata == dati:
        raise RuntimeError("la scheda di esempio non ha la frase da sbagliare")
    percorso = os.path.join(cartella, "errori.vd4")
    with open(percorso, "wb") as f:
        f.write(sbagliata)
    return s.Editor(ARGOMENTI.vendrisa, cartella, True, argomenti=[percorso],
                    titolo="Vendrisa 4.0  - errori.vd4")


def caso_scheda_errori(ed):
    """A card whose description has misspelt words opens underlined and unchanged."""
    if not dizionario_italiano():
        raise Saltato("nessun dizionario italiano di Hunspell (pacchetto hunspell-it)")
    ed.vai_a_pagina("2.1 Descrizione generale")
    testo = ed.testo_campo("MDescriz")
    inizio = testo.find("alunnni")
    if inizio < 0:
        raise Fallito("the description of errori.vd4 read %r" % testo[:60])
    rosso = attendi(lambda: sotto_parola(ed, "MDescriz", inizio, inizio + 7)[0] > 5 and
                    sotto_parola(ed, "MDescriz", inizio, inizio + 7), 3)
    if not rosso:
        raise Fallito("the misspelt \"alunnni\" of the opened card was not underlined")
    if attendi(ed.modificato, 1):
        raise Fallito("opening a card with misspelt words showed MOD: the spell check changed "
                      "the card")
    # Only the user's choice changes the card.
    _, (x, y, w, h) = rosso
    prima = s.menu_a_comparsa()
    clic(x + w // 2, y + h // 2, 3)
    richiedi(lambda: s.menu_a_comparsa() > prima,
             "a right click on \"alunnni\" opened no context menu")
    tasto("Down")
    tasto("Return")
    richiedi(lambda: ed.testo_campo("MDescriz").startswith("Gli alunni hano"),
             "choosing the first suggestion for \"alunnni\" left the description reading %r" %
             ed.testo_campo("MDescriz")[:30])
    richiedi(ed.modificato, "correcting a word from the context menu did not show MOD")


def avvio_recupero(cartella):
    scheda = os.path.join(cartella, "la mia scheda.vd4")
    shutil.copy(ARGOMENTI.scheda, scheda)
    return s.Editor(ARGOMENTI.vendrisa, cartella, True, argomenti=[scheda],
                    titolo="Vendrisa 4.0  - la mia scheda.vd4")


def copie_recupero(ed):
    cartella = os.path.join(ed.cartella, "casa", ".local", "state", "vendrisa")
    if not os.path.isdir(cartella):
        return {}
    copie = {}
    for nome in os.listdir(cartella):
        if nome.startswith("recupero-") and nome.endswith(".vd4"):
            try:
                with open(os.path.join(cartella, nome), "rb") as f:
                    copie[nome] = f.read()
            except FileNotFoundError:
                pass  # replaced or removed meanwhile
    return copie


def caso_recupero(risposta):
    """Typing, then SIGKILL once the recovery copy holds the typed text; the next start asks
    after the about box, and Sì gives back the card modified under its name, No drops it."""
    def corsa(ed):
        scheda = os.path.join(ed.cartella, "la mia scheda.vd4")
        ed.entra("EIndirizzo")
        scrivi("Via Po 12 ")
        richiedi(ed.modificato, "typing into Indirizzo did not show MOD")
        richiedi(lambda: any(b"Via Po 12" in d for d in copie_recupero(ed).values()),
                 "no recovery copy with the typed text appeared in the state folder", 15)
        ed.processo.send_signal(signal.SIGKILL)
        ed.processo.wait(10)
        with open(scheda, "rb") as f, open(ARGOMENTI.scheda, "rb") as g:
            if f.read() != g.read():
                raise Fallito("the recovery copy was written over the card file itself")
        lasciate = set(copie_recupero(ed))
        nuovo = s.Editor(ARGOMENTI.vendrisa, ed.cartella, True, titolo=None)
        try:
            prima_della_scheda(nuovo, "the start after a crash")
            box = finestra_nuova(nuovo, "Recupero", "the start after a crash asked nothing "
                                 "about the recovery copy")
            testi = [n.name for n in s.discendenti(box, lambda n: s.ruolo(n) == "label")]
            domanda = ("È rimasta una copia di recupero della scheda la mia scheda.vd4, "
                       "non salvata. Vuoi recuperarla?")
            if domanda not in testi:
                raise Fallito("the recovery question read %r" % testi)
            premi_pulsante(nuovo, box, {"Si": ["Sì", "&Sì"], "No": ["No", "&No"]}[risposta])
            richiedi(lambda: not nuovo.finestra("Recupero"), "the question did not go away")
            atteso = "Vendrisa 4.0  - la mia scheda.vd4" if risposta == "Si" else s.TITOLO_NUOVO
            nuovo.principale = richiedi(lambda: nuovo.finestra(atteso, ruoli=("frame",)),
                                        "after the answer the window's caption was not %r" %
                                        atteso)
            nuovo._indicizza()
            if risposta == "Si":
                richiedi(lambda: "Via Po 12" in nuovo.testo_campo("EIndirizzo"),
                         "the recovered Indirizzo read %r" % nuovo.testo_campo("EIndirizzo"))
                richiedi(nuovo.modificato, "the recovered card did not show MOD")
            else:
                richiedi(lambda: "Via Po 12" not in nuovo.testo_campo("EIndirizzo"),
                         "No to the recovery still showed the typed text")
                if nuovo.modificato():
                    raise Fallito("No to the recovery left MOD showing")
            richiedi(lambda: not lasciate & set(copie_recupero(nuovo)),
                     "the copy left by the killed editor was not removed after the answer")
        finally:
            nuovo.chiudi()
    return corsa


def caso_copia_tolta(come):
    """The recovery copy goes once the card is saved, or closed answering No."""
    def corsa(ed):
        scheda = os.path.join(ed.cartella, "la mia scheda.vd4")
        ed.entra("EIndirizzo")
        scrivi("Via Po 12 ")
        richiedi(lambda: any(b"Via Po 12" in d for d in copie_recupero(ed).values()),
                 "no recovery copy with the typed text appeared in the state folder", 15)
        if come == "save":
            ed.clic_su(ed.pulsanti["Salva"])
            richiedi(lambda: not ed.modificato(), "Salva left MOD showing")
            with open(scheda, "rb") as f:
                if b"Via Po 12" not in f.read():
                    raise Fallito("Salva did not write the typed text into the card")
        else:
            ed.clic_su(ed.pulsanti["Esci"])
            rispondi(ed, "No")
            if ed.stato_uscita() != 0:
                raise Fallito("Esci answered No did not end the program cleanly")
        richiedi(lambda: not copie_recupero(ed),
                 "the recovery copy was still there after %s" % {
                     "save": "Salva", "close-no": "Esci answered No"}[come])
    return corsa


def cartella_stato(cartella):
    return os.path.join(cartella, "casa", ".local", "state", "vendrisa")


def copie_lasciate(cartella, quante=1):
    """Copies left by editors that died, as the writer leaves them: the example card, a name
    file naming scheda-N.vd4, no lock held; the last is the newest. Their paths without the
    extension."""
    stato = cartella_stato(cartella)
    os.makedirs(stato, exist_ok=True)
    os.chmod(stato, 0o700)
    with open(ARGOMENTI.scheda, "rb") as f:
        dati = f.read()
    adesso = time.time()
    basi = []
    for i in range(quante):
        base = os.path.join(stato, "recupero-1-%08x" % i)
        with open(base + ".nome", "wb") as f:
            f.write(os.path.join(cartella, "scheda-%d.vd4" % i).encode())
        with open(base + ".vd4", "wb") as f:
            f.write(dati)
        quando = adesso - quante + i
        os.utime(base + ".vd4", (quando, quando))
        basi.append(base)
    return basi


def avvio_nome_ostile(come):
    """A copy left behind whose name file is a FIFO, or 50 MB."""
    def avvio(cartella):
        nome = copie_lasciate(cartella)[0] + ".nome"
        os.remove(nome)
        if come == "fifo":
            os.mkfifo(nome, 0o600)
        else:
            with open(nome, "wb") as f:
                f.write(b"/" + b"a" * (50 << 20))
        return s.Editor(ARGOMENTI.vendrisa, cartella, True, titolo=None)
    return avvio


def testi_di(finestra):
    return [n.name for n in s.discendenti(finestra, lambda n: s.ruolo(n) == "label")]


def esci(ed, come):
    """File > Esci on an unchanged card: the program must end."""
    scegli(ed, "File", "Esci", "alt")
    if ed.stato_uscita() != 0:
        raise Fallito("%s, File > Esci did not end the program" % come)


def caso_nome_ostile(come):
    """The start asks about the copy at once, as a card without a name, without waiting on
    the name file or reading it; No drops the copy and the program ends when closed."""
    def corsa(ed):
        prima_della_scheda(ed, "the start with a hostile name file")
        box = finestra_nuova(ed, "Recupero", "the start asked nothing about the recovery copy "
                             "whose name file is %s" % come)
        domanda = ("È rimasta una copia di recupero di una scheda senza nome, non salvata. "
                   "Vuoi recuperarla?")
        if domanda not in testi_di(box):
            raise Fallito("the recovery question read %r" % [t[:200] for t in testi_di(box)])
        premi_pulsante(ed, box, ["No", "&No"])
        richiedi(lambda: not ed.finestra("Recupero"), "the question did not go away")
        ed.principale = richiedi(lambda: ed.finestra(s.TITOLO_NUOVO, ruoli=("frame",)),
                                 "after No the window's caption was not %r" % s.TITOLO_NUOVO)
        ed._indicizza()
        rimaste = [n for n in os.listdir(cartella_stato(ed.cartella))
                   if n.startswith("recupero-1-")]
        if rimaste:
            raise Fallito("No to the recovery left %s" % rimaste)
        esci(ed, "after the recovery question")
    return corsa


def avvio_dizionario_fifo(cartella):
    dati = os.path.join(cartella, "casa", ".local", "share", "Vendrisa", "vendrisa")
    os.makedirs(dati, mode=0o700)
    os.mkfifo(os.path.join(dati, "dizionario-personale.txt"), 0o600)
    return s.Editor(ARGOMENTI.vendrisa, cartella, True)


def caso_dizionario_fifo(ed):
    """A FIFO as the personal dictionary: the spell check loads without it (a misspelt word
    typed into a memo is underlined), the FIFO stays, and the program ends when closed."""
    if not dizionario_italiano():
        raise Saltato("nessun dizionario italiano di Hunspell (pacchetto hunspell-it)")
    scrivi_parola_sbagliata(ed)
    if not attendi(lambda: sotto_parola(ed, "MDescriz", 4, 15)[0] > 5, 5):
        raise Fallito("with a FIFO as the personal dictionary the misspelt \"esperienzza\" was "
                      "never underlined: the spell check did not load")
    scegli(ed, "File", "Esci", "alt")
    rispondi(ed, "No")
    if ed.stato_uscita() != 0:
        raise Fallito("with a FIFO as the personal dictionary the program did not end after "
                      "File > Esci")
    fifo = os.path.join(ed.cartella, "casa", ".local", "share", "Vendrisa", "vendrisa",
                        "dizionario-personale.txt")
    if not stat.S_ISFIFO(os.lstat(fifo).st_mode):
        raise Fallito("the FIFO of the personal dictionary was replaced")


def avvio_diecimila_copie(cartella):
    copie_lasciate(cartella, 10000)
    return s.Editor(ARGOMENTI.vendrisa, cartella, True, titolo=None)


def caso_diecimila_copie(ed):
    """Ten thousand copies left behind: one question, about the newest, that counts the
    others; No removes them all and nothing more is asked."""
    box = finestra_nuova(ed, "Recupero", "the start asked nothing about 10,000 recovery copies")
    domanda = ("È rimasta una copia di recupero della scheda scheda-9999.vd4, non salvata. "
               "Vuoi recuperarla? Ci sono anche altre 9.999 copie di recupero più vecchie: con "
               "Sì restano per il prossimo avvio, con No si eliminano tutte.")
    if domanda not in testi_di(box):
        raise Fallito("the recovery question read %r" % testi_di(box))
    premi_pulsante(ed, box, ["No", "&No"])
    richiedi(lambda: not ed.finestra("Recupero"), "the question did not go away")
    ed.principale = richiedi(lambda: ed.finestra(s.TITOLO_NUOVO, ruoli=("frame",)),
                             "after No the window's caption was not %r" % s.TITOLO_NUOVO)
    if attendi(lambda: ed.finestra("Recupero"), 2):
        raise Fallito("a second recovery question came after No")
    rimaste = [n for n in os.listdir(cartella_stato(ed.cartella)) if n.startswith("recupero-")]
    if rimaste:
        raise Fallito("No left %d files of the copies, e.g. %s" % (len(rimaste), rimaste[0]))
    ed._indicizza()
    esci(ed, "after the question about 10,000 copies")


# ------------------------------------------------------------------------------ the table

# (name, group, with a window manager, run)
CASI = []
# group -> the desktop its cases run on, made as sessione(con_wm) is; a group not named here
# runs on the suite's own Xvfb with openbox. A factory that cannot start its compositor or
# window manager raises Saltato, and the group is skipped with that message.
SESSIONI = {}


def riga(nome, gruppo, corsa, con_wm=True, avvio=None):
    """avvio(folder) starts the program another way than with no arguments."""
    CASI.append((nome, gruppo, con_wm, corsa, avvio))


for focus in ("none", "line", "masked-complete", "masked-incomplete", "combo", "memo"):
    for via in ("mouse", "alt"):
        riga("menus by %s, focus %s" % (via, focus), "menu", caso_menu(focus, via))
for menu, voci in s.MENU.items():
    for voce in voci:
        for via in ("mouse", "alt"):
            riga("entry %s > %s by %s" % (menu, voce, via), "voci", caso_voce(menu, voce, via))
for focus in ("none", "line", "masked-complete", "masked-incomplete", "combo", "memo"):
    for via in ("mouse", "alt"):
        riga("entries chosen by %s, focus %s" % (via, focus), "voci-campi",
             caso_voci_da(focus, via))
for tipo in ("line", "masked", "memo"):
    for via in ("menu", "toolbar", "shortcut"):
        riga("edit commands by %s in a %s field" % (via, tipo), "modifica",
             caso_comandi_modifica(tipo, via))
for azione in ("alt-f-e-exits", "bare-alt-keeps-modifica", "alt-m-select-all",
               "memo-gauge-stays", "cap-incomplete-no-error"):
    riga("access keys from a field: " + azione, "modifica", caso_alt_fuori_campo(azione))
for campo in ("ENomes", "MECap", "CBTipo", "MCommenti"):
    for metodo in ("ctrl+v", "middle", "context", "drop"):
        for nome_testo in TESTI:
            gruppo = "ostile-" + metodo.replace("+", "")
            riga("hostile %s by %s into %s" % (nome_testo, metodo, campo), gruppo,
                 caso_ostile(campo, metodo, nome_testo))
riga("hostile long by ctrl+v into CBDisciplina1", "ostile-ctrlv",
     caso_ostile("CBDisciplina1", "ctrl+v", "long"))
for campo, metodo in (("ENomes", "ctrl+v"), ("CBTipo", "middle")):
    riga("save after a line break pasted by %s into %s" % (metodo, campo), "file",
         caso_salva_dopo_incolla(campo, metodo))
for via in ("close-box", "alt-f4", "esci", "sigterm"):
    riga("close by %s, unchanged card" % via, "chiusura", caso_chiusura(via, "unchanged", None))
    for risposta in ("Si", "No", "Annulla"):
        riga("close by %s, changed card, answer %s" % (via, risposta), "chiusura",
             caso_chiusura(via, "changed", risposta))
for comando in ("open", "ctrl-s-saves", "save-as-no-extension", "save-as-overwrite-cancel",
                "copy-from"):
    riga("file dialog: " + comando, "file", caso_file(comando))
for via in ("tabs", "ctrl-tab", "toolbar", "toolbar-from-memo"):
    riga("pages by " + via, "file", caso_pagine(via))
for quale in ("toolbar-names", "combo-keeps-label", "typed-arrow-said",
              "refused-leaves-unchanged"):
    riga("what the user is told: " + quale, "file", caso_segnalazione(quale))
for azione in ("first-click-enables", "menus-mouse", "menus-alt", "esci-changed"):
    riga("no window manager: " + azione, "senza-wm", caso_senza_wm(azione), con_wm=False)
riga("double click on a card (xdg-open, per-user install)", "scrivania", caso_doppio_clic,
     avvio=avvio_doppio_clic)
riga("vendrisa FILE opens the card", "scrivania", caso_argomento, avvio=avvio_argomento)
riga("vendrisa FILE on a file that is no card", "scrivania", caso_non_scheda,
     avvio=avvio_non_scheda)
riga("LANG=C: the open dialog in Italian", "scrivania", caso_lang_c, avvio=avvio_lang_c)
riga("help window wholly on the screen", "scrivania", caso_aiuto_sullo_schermo)
riga("window place remembered, broken settings file ignored", "scrivania",
     caso_posto_ricordato, avvio=avvio_impostazioni_rotte)
for risposta in ("Si", "No"):
    riga("crash while typing, recovery answered %s" % risposta, "scrivania",
         caso_recupero(risposta), avvio=avvio_recupero)
for come in ("save", "close-no"):
    riga("recovery copy removed by %s" % come, "scrivania", caso_copia_tolta(come),
         avvio=avvio_recupero)
for come in ("fifo", "50 MB"):
    riga("state files: recovery name file a %s" % come, "stato", caso_nome_ostile(come),
         avvio=avvio_nome_ostile(come))
riga("state files: personal dictionary a FIFO", "stato", caso_dizionario_fifo,
     avvio=avvio_dizionario_fifo)
riga("state files: 10,000 recovery copies, one question", "stato", caso_diecimila_copie,
     avvio=avvio_diecimila_copie)
riga("spelling: misspelt word underlined, corrected from the menu", "ortografia",
     caso_ortografia_menu)
riga("spelling: a card with misspelt words opens unchanged", "ortografia", caso_scheda_errori,
     avvio=avvio_scheda_errori)


# The groups kept in modules of their own (casi_*.py): each module's registra(casi) adds its
# rows through casi.riga and its desktops to casi.SESSIONI.
def _moduli_di_casi():
    import importlib
    qui = os.path.dirname(os.path.abspath(__file__))
    for nome in sorted(os.listdir(qui)):
        if nome.startswith("casi_") and nome.endswith(".py"):
            importlib.import_module(nome[:-3]).registra(sys.modules[__name__])


_moduli_di_casi()


# ----------------------------------------------------------------------------- running


def main():
    global ARGOMENTI
    p = argparse.ArgumentParser()
    p.add_argument("gruppo")
    p.add_argument("--vendrisa", required=True)
    p.add_argument("--sorgente", required=True)
    p.add_argument("--scheda", required=True)
    p.add_argument("--build", default=".", help="the build folder, for a per-user install")
    p.add_argument("--solo", default="")
    p.add_argument("--elenco", action="store_true")
    ARGOMENTI = p.parse_args()
    for nome in ("vendrisa", "sorgente", "scheda", "build"):
        setattr(ARGOMENTI, nome, os.path.abspath(getattr(ARGOMENTI, nome)))
    casi = [c for c in CASI if c[1] == ARGOMENTI.gruppo and ARGOMENTI.solo in c[0]]
    if ARGOMENTI.elenco:
        for c in casi:
            print(c[0])
        return 0
    if not casi:
        print("no case in group %s" % ARGOMENTI.gruppo)
        return 1
    con_wm = casi[0][2]
    try:
        sessione = SESSIONI.get(ARGOMENTI.gruppo, s.Sessione)(con_wm)
    except (Saltato, s.WmAssente) as e:
        print("SALTATO: %s" % e)
        return 0
    falliti = []
    inizio = time.monotonic()
    try:
        for nome, _, _, corsa, avvio in casi:
            cartella = tempfile.mkdtemp(prefix="caso-", dir=sessione.cartella)
            t0 = time.monotonic()
            ed = None
            try:
                ed = avvio(cartella) if avvio else s.Editor(ARGOMENTI.vendrisa, cartella,
                                                             con_wm)
                corsa(ed)
                esito = "ok"
            except Saltato as e:
                esito = "SALTATO: %s" % e
            except Fallito as e:
                esito = "FAILED: %s" % e
                falliti.append((nome, str(e)))
            except Exception:
                esito = "ERROR: %s" % traceback.format_exc().strip().splitlines()[-1]
                falliti.append((nome, esito))
                traceback.print_exc()
            finally:
                if ed:
                    ed.chiudi()
            print("%-62s %5.1fs  %s" % (nome, time.monotonic() - t0, esito), flush=True)
            uscita = os.path.join(cartella, "stderr.txt")
            if esito != "ok" and os.path.exists(uscita):
                with open(uscita, "rb") as f:
                    righe = f.read().decode("utf-8", "replace").splitlines()[-10:]
                for r in righe:
                    print("    | " + r)
    finally:
        sessione.chiudi()
    print("\n%d cases, %d failed, %.0f s" % (len(casi), len(falliti), time.monotonic() - inizio))
    for nome, perche in falliti:
        print("  FAILED %s: %s" % (nome, perche))
    return 1 if falliti else 0


if __name__ == "__main__":
    sys.exit(main())
