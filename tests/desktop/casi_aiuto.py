"""The help as a user reads it: Aiuto > Aiuto... shows the contents, a click on one of its links
opens that page in the help window, named by its title, with the program's own words in it."""

import scrivania as s
from scrivania import Fallito, attendi, richiedi

# The link of the contents, the title of the page it opens, and words the page must show.
PAGINE = [
    ("Il controllo ortografico", "Il controllo ortografico",
     ["\"Ignora\"", "\"Aggiungi al dizionario\"", "dizionario-personale.txt"]),
    ("La copia di recupero", "La copia di recupero",
     ["\"È rimasta una copia di recupero della scheda NOME, non salvata. Vuoi recuperarla?\"",
      "Recupero"]),
    ("I tasti", "I tasti", ["Ctrl+N", "Ctrl+O", "Ctrl+S", "Ctrl+P", "Maiusc+F10"]),
    ("Aprire una scheda dal file manager o dal terminale",
     "Aprire una scheda dal file manager o dal terminale",
     ["vendrisa scheda.vd4", "\"Documentazione esperienze\""]),
    ("L'anteprima di stampa", "L'anteprima di stampa",
     ["Anteprima di stampa...", "Pagina intera"]),
    ("Dove il programma tiene i suoi file", "Dove il programma tiene i suoi file",
     ["~/.config/Vendrisa/vendrisa.conf", "~/.local/state/vendrisa"]),
]


def pagina_mostrata(finestra):
    """The node of the help's page: the one with a text that the browser names by the page."""
    for n in s.discendenti(finestra):
        try:
            n.queryText()
        except (NotImplementedError, AttributeError):
            continue
        if n.name and s.ruolo(n) not in ("push button", "frame", "filler", "scroll bar"):
            return n
    return None


def caso_collegamento(c, collegamento, titolo, parole):
    def corsa(ed):
        c.scegli(ed, "Aiuto", "Aiuto...", "alt")
        aiuto = richiedi(lambda: ed.altre_finestre(), "Aiuto... opened no help window")[0]
        if not attendi(lambda: (lambda p: p and p.name == "Sommario dell'aiuto")(
                pagina_mostrata(aiuto))):
            raise Fallito("the help window did not show the contents: %s" % "\n".join(
                s.albero(aiuto)))
        pagina = pagina_mostrata(aiuto)
        pyatspi = s._atspi()
        t = pagina.queryText()
        scritto = t.getText(0, -1)
        inizio = scritto.find(collegamento)
        if inizio < 0:
            raise Fallito("the contents showed no link %r" % collegamento)
        # A click in the middle of the link's first word, where the user would click.
        e = t.getCharacterExtents(inizio + 1, pyatspi.DESKTOP_COORDS)
        px, py, pw, ph = s.estensione(pagina)
        if not (px <= e[0] < px + pw and py <= e[1] < py + ph) or e[2] <= 0:
            raise Fallito("the link %r is not in view in the help window (at %r, page %r)" %
                          (collegamento, e, (px, py, pw, ph)))
        s.clic(e[0] + e[2] // 2, e[1] + e[3] // 2)
        if not attendi(lambda: pagina_mostrata(aiuto) is not None and
                       pagina_mostrata(aiuto).name == titolo):
            mostrata = pagina_mostrata(aiuto)
            raise Fallito("a click on %r showed the page %r, not %r" % (
                collegamento, mostrata.name if mostrata else None, titolo))
        mostrato = s.testo(pagina_mostrata(aiuto))
        mancano = [p for p in parole if p not in mostrato]
        if mancano:
            raise Fallito("the page %r does not show %s" % (titolo, mancano))
        if not mostrato.startswith(titolo):
            raise Fallito("the page %r starts with %r, not its heading" % (titolo,
                                                                         mostrato[:60]))
    return corsa


def registra(c):
    for collegamento, titolo, parole in PAGINE:
        c.riga("help: the contents lead to %r" % titolo, "aiuto",
               caso_collegamento(c, collegamento, titolo, parole))
