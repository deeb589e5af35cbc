"""What a screen reader hears: the cases of group "lettore".

A screen reader follows the program through AT-SPI events more than through the tree: Qt keeps
pop-up menus out of the tree, so a context menu is heard only through the events it sends. The
cases listen to those events as a screen reader does, with a listener registered before the
program starts (the program asks at start which events anyone listens to).
"""

import time

import scrivania as s
from scrivania import Fallito, richiedi, tasto, scrivi

c = None  # the casi module, set by registra

EVENTI = ("focus:", "object:state-changed:focused", "object:state-changed:showing",
          "object:property-change:accessible-value")


class Ascolto:
    """The AT-SPI events of one program, as a screen reader gets them: each one with the role
    and the name its source had when it arrived. The events come through the default GLib
    main context, which every wait here turns."""

    def __init__(self):
        self.pyatspi = s._atspi()
        from gi.repository import GLib
        self._contesto = GLib.MainContext.default()
        self.eventi = []
        self.pid = None
        self.pyatspi.Registry.registerEventListener(self._ricevi, *EVENTI)

    def _ricevi(self, evento):
        try:
            sorgente = evento.source
            if self.pid is not None and sorgente.get_process_id() != self.pid:
                return
            voce = (evento.type, s.ruolo(sorgente), sorgente.name, evento.detail1)
        except Exception:  # a source already gone: a menu closed under the event
            voce = (evento.type, None, None, evento.detail1)
        self.eventi.append(voce)

    def gira(self):
        while self._contesto.iteration(False):
            pass

    def attendi(self, condizione, frase, scadenza=s.ATTESA):
        def girata():
            self.gira()
            return condizione()
        return richiedi(girata, frase, scadenza)

    def svuota(self):
        self.gira()
        self.eventi.clear()

    def fuochi(self):
        """The objects the focus went to, in order: (role, name)."""
        return [(r, n) for t, r, n, d in self.eventi if t == "focus:"]

    def chiudi(self):
        self.pyatspi.Registry.deregisterEventListener(self._ricevi, *EVENTI)


def avvio_in_ascolto(cartella):
    ascolto = Ascolto()
    try:
        ed = s.Editor(c.ARGOMENTI.vendrisa, cartella, True)
    except BaseException:
        ascolto.chiudi()
        raise
    ascolto.pid = ed.pid
    ed.ascolto = ascolto
    chiudi = ed.chiudi

    def chiudi_tutto():
        try:
            chiudi()
        finally:
            ascolto.chiudi()
    ed.chiudi = chiudi_tutto
    return ed


def sentito(fuochi):
    return ", ".join("%s %r" % f for f in fuochi) or "nothing"


# ---------------------------------------------------------------------------- the cases


def caso_indicatore(ed):
    """The fill gauge is a progress bar with a name, whose value is the memo's percentage and
    whose text is the percentage as it is drawn; typing that moves it is told."""
    ed.vai_a_pagina("2.2 Hardware e software")
    ed.entra("MHardware")
    g = ed.indicatore
    richiedi(ed.indicatore_visibile, "entering Descrivi hardware showed no fill gauge")
    if s.ruolo(g) != "progress bar" or not g.name:
        raise Fallito("a screen reader met the fill gauge as a %s named %r, not as a named "
                      "progress bar" % (s.ruolo(g), g.name))
    try:
        valore = g.queryValue()
    except NotImplementedError:
        raise Fallito("the fill gauge showing 0%% gave a screen reader no value")

    def letto():
        return (valore.currentValue, valore.minimumValue, valore.maximumValue, s.testo(g))
    if letto() != (0, 0, 100, "0%"):
        raise Fallito("the empty memo's gauge read (value, min, max, text) %r, not "
                      "(0, 0, 100, '0%%')" % (letto(),))
    ed.ascolto.svuota()
    scrivi("abc")  # a line of 3 characters counts 5 of 500: 1 %
    ed.ascolto.attendi(lambda: letto() == (1, 0, 100, "1%"),
                       "after three characters in Descrivi hardware the gauge read %r, not "
                       "1 of 0..100 and '1%%'" % (letto(),))
    ed.ascolto.attendi(lambda: any(t == "object:property-change:accessible-value" and
                                   r == "progress bar" for t, r, n, d in ed.ascolto.eventi),
                       "the gauge went from 0% to 1% without telling a screen reader")


COMBO = [("CBTipo", "1.1 Scuola")] + [
    (nome, "1.3 Discipline coinvolte") for nome in (
        "CBDisciplina1", "CBDisciplina2", "CBDisciplina3", "CBDIsciplina4", "CBDisciplina5",
        "CBDisciplina6")]


def caso_combo_con_nome(ed):
    """Each of the seven combo boxes: the line edit inside it, which holds the caret, carries
    the combo box's label, so a screen reader that reads the focused text says "Tipo", not
    only the text in it."""
    combo = [n for n in s.discendenti(ed.principale, lambda n: s.ruolo(n) == "combo box",
                                      lambda n: s.ruolo(n) != "combo box")]
    if len(combo) != 7:
        raise Fallito("the window showed %d combo boxes, not 7" % len(combo))
    muti = []
    for (nome, pagina), nodo in zip(COMBO, combo):
        etichetta = nodo.name
        ed.vai_a_pagina(pagina)
        ed.campi[nome] = nodo
        ed.entra(nome)
        testo = richiedi(lambda: [f for f in s.figli(nodo) if s.ruolo(f) in ("text", "entry")
                                  and "fuoco" in s.stati(f)],
                         "in %s no text field held the focus" % etichetta)[0]
        if testo.name != etichetta:
            muti.append("%s as %r" % (etichetta, testo.name))
    if muti:
        raise Fallito("a screen reader met the combo boxes' fields without their label: " +
                      ", ".join(muti))


def caso_aiuto_letto(ed):
    """The help window is a window (frame or dialog) and its page carries the page's title."""
    c.scegli(ed, "Aiuto", "Aiuto...", "mouse")
    aiuto = richiedi(lambda: ed.altre_finestre(), "Aiuto... opened no help window")[0]
    if s.ruolo(aiuto) not in ("frame", "dialog", "window"):
        raise Fallito("a screen reader met the help window %r as a %s" % (aiuto.name,
                                                                          s.ruolo(aiuto)))

    def pagina():
        for n in s.discendenti(aiuto):
            try:
                if "Sommario" in n.queryText().getText(0, 200):
                    return n
            except (NotImplementedError, AttributeError):
                continue
        return None
    p = richiedi(pagina, "the help window showed no page with the contents")
    if p.name != "Sommario dell'aiuto":
        raise Fallito("the help's page of contents was called %r, not by its title" % p.name)


# Each row: the field, how the menu opens, the text typed first, the name the first entry
# highlighted by Down is told with, and the names to be heard further down the menu.
MENU_CONTESTUALI = [
    ("line, Menu key", "ENomes", "Menu", "Liceo", "Annulla", ["Seleziona tutto"]),
    ("line, Shift+F10", "ENomes", "shift+F10", "Liceo", "Annulla", ["Seleziona tutto"]),
    ("masked, Shift+F10", "MECap", "shift+F10", "401", "Seleziona tutto", []),
    ("combo, Menu key", "CBTipo", "Menu", "LS", "Annulla", []),
    ("combo, Shift+F10", "CBTipo", "shift+F10", "LS", "Annulla", []),
    ("memo spelling, Menu key", "MDescriz", "Menu", "Una esperienzza", "esperienza",
     ["Ignora", "Aggiungi al dizionario"]),
    ("memo spelling, Shift+F10", "MDescriz", "shift+F10", "Una esperienzza", "esperienza",
     ["Ignora", "Aggiungi al dizionario"]),
]


def voce(nome):
    """A menu entry's name without its shortcut, as a screen reader speaks it."""
    return (nome or "").split("\t")[0]


def caso_menu_contestuale(campo, tasti, digitato, prima_voce, altre):
    """The context menu opened from the keyboard: a screen reader hears a menu take the
    keyboard, then the name of each entry the arrow keys move to; Escape gives the focus back
    to the field with its text unchanged."""
    def corsa(ed):
        if campo == "MDescriz" and not c.dizionario_italiano():
            raise c.Saltato("nessun dizionario italiano di Hunspell (pacchetto hunspell-it)")
        if campo == "MDescriz":
            ed.vai_a_pagina("2.1 Descrizione generale")
        ed.entra(campo)
        if campo == "MECap":
            tasto("Home")
        scrivi(digitato)
        richiedi(lambda: ed.testo_campo(campo).startswith(digitato),
                 "typing %r into %s showed %r" % (digitato, c.chiamato(campo),
                                                  ed.testo_campo(campo)))
        if campo == "MDescriz":
            # The caret ends the misspelt word once the check has underlined it.
            richiedi(lambda: c.sotto_parola(ed, "MDescriz", 4, 15)[0] > 5,
                     "the misspelt word \"esperienzza\" was never underlined")
        testo = ed.testo_campo(campo)
        ascolto = ed.ascolto
        ascolto.svuota()
        aperti = s.menu_a_comparsa()
        tasto(tasti)
        come = "%s in %s" % (tasti, c.chiamato(campo))
        richiedi(lambda: s.menu_a_comparsa() > aperti, "%s opened no context menu" % come)
        ascolto.attendi(lambda: any(r in ("popup menu", "menu") for r, n in ascolto.fuochi()),
                        "%s opened a context menu, but a screen reader was told nothing of "
                        "it: the focus was reported on %s" % (come, sentito(ascolto.fuochi())),
                        scadenza=3)
        ascolto.svuota()
        tasto("Down")
        ascolto.attendi(lambda: [voce(n) for r, n in ascolto.fuochi() if r == "menu item"],
                        "Down in the context menu of %s moved the focus to no named entry "
                        "(a screen reader heard %s)" % (c.chiamato(campo),
                                                        sentito(ascolto.fuochi())), scadenza=3)
        sentite = [voce(n) for r, n in ascolto.fuochi() if r == "menu item"]
        if sentite[-1] != prima_voce:
            raise Fallito("the first entry of the context menu of %s was heard as %r, not %r" %
                          (c.chiamato(campo), sentite[-1], prima_voce))
        for altra in altre:
            for _ in range(12):
                if altra in sentite:
                    break
                prima = len(ascolto.fuochi())
                tasto("Down")
                ascolto.attendi(lambda: len(ascolto.fuochi()) > prima,
                                "Down in the context menu of %s was not heard after %s" % (
                                    c.chiamato(campo), sentite), scadenza=3)
                sentite = [voce(n) for r, n in ascolto.fuochi() if r == "menu item"]
            if altra not in sentite:
                raise Fallito("the context menu of %s was heard as %s, without %r" % (
                    c.chiamato(campo), sentite, altra))
        ascolto.svuota()
        tasto("Escape")
        richiedi(lambda: s.menu_a_comparsa() == aperti,
                 "Escape left the context menu of %s open" % c.chiamato(campo))
        ascolto.attendi(lambda: ed.ha_fuoco(campo),
                        "after Escape the caret was no longer in %s" % c.chiamato(campo))
        if ed.testo_campo(campo) != testo:
            raise Fallito("opening and closing the context menu changed %s from %r to %r" % (
                c.chiamato(campo), testo, ed.testo_campo(campo)))
    return corsa


def registra(casi):
    global c
    c = casi
    c.riga("screen reader: the fill gauge reads its percentage", "lettore", caso_indicatore,
           avvio=avvio_in_ascolto)
    c.riga("screen reader: the combo boxes' fields carry their label", "lettore",
           caso_combo_con_nome, avvio=avvio_in_ascolto)
    c.riga("screen reader: the help window and its page", "lettore", caso_aiuto_letto,
           avvio=avvio_in_ascolto)
    for nome, campo, tasti, digitato, prima_voce, altre in MENU_CONTESTUALI:
        c.riga("screen reader: context menu, " + nome, "lettore",
               caso_menu_contestuale(campo, tasti, digitato, prima_voce, altre),
               avvio=avvio_in_ascolto)
