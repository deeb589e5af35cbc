"""The editor under the desktop's colour schemes, and two of its dialogs.

Group "temi": the program started under the light default, the qt6ct "darker" scheme with
Fusion, GTK's Adwaita dark through Qt's gtk3 platform theme, and a high-contrast scheme of the
test's own; in each, the contrast of what the user reads is measured from the screen over the
AT-SPI extents of each text, and must reach 4.5:1 (WCAG AA).

Group "dialoghi": a termination request while the about box opened from the menu is up, and
the print dialog's words.
"""

import collections
import os
import signal

import scrivania as s
from scrivania import Fallito, attendi, richiedi, tasto, scrivi

c = None  # the casi module, set by registra

MINIMO = 4.5  # WCAG AA for normal text

# ------------------------------------------------------------------------ the screen's pixels


def pixel(x, y, w, h):
    """The colours of a rectangle of the screen, as a Counter of (r, g, b)."""
    from Xlib import X, display as xdisplay
    d = xdisplay.Display()
    try:
        schermo = d.screen()
        x0, y0 = max(0, x), max(0, y)
        x1 = min(schermo.width_in_pixels, x + w)
        y1 = min(schermo.height_in_pixels, y + h)
        if x1 <= x0 or y1 <= y0:
            return collections.Counter()
        immagine = schermo.root.get_image(x0, y0, x1 - x0, y1 - y0, X.ZPixmap, 0xffffffff)
        dati = immagine.data
    finally:
        d.close()
    if isinstance(dati, str):
        dati = dati.encode("latin-1")
    # 24-bit depth: four bytes a pixel, blue, green, red, unused.
    return collections.Counter((dati[i + 2], dati[i + 1], dati[i])
                               for i in range(0, len(dati) - 3, 4))


def luminanza(colore):
    """WCAG relative luminance of an sRGB colour."""
    def lineare(v):
        v /= 255.0
        return v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = (lineare(v) for v in colore)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def rapporto(a, b):
    la, lb = sorted((luminanza(a), luminanza(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def esadecimale(colore):
    return "#%02x%02x%02x" % colore


def area(nodo, margine):
    x, y, w, h = s.estensione(nodo)
    return x + margine, y + margine, w - 2 * margine, h - 2 * margine


def contrasto(nodo, margine=0):
    """(ratio, text colour, background) of a text on the screen: the background is the
    colour that covers most of the text's extents, the text the colour, among those that
    cover a few pixels at least, that stands out most from it (the glyphs' cores; their
    smoothed edges lie between). margine leaves out a frame drawn inside the extents."""
    colori = pixel(*area(nodo, margine))
    if not colori:
        raise Fallito("the text %r has no extents on the screen" % nodo.name)
    fondo = colori.most_common(1)[0][0]
    candidati = [k for k, n in colori.items() if n >= 3 and k != fondo]
    if not candidati:
        return 1.0, fondo, fondo
    testo = max(candidati, key=lambda k: rapporto(k, fondo))
    return rapporto(testo, fondo), testo, fondo


def fondo(nodo):
    colori = pixel(*s.estensione(nodo))
    return colori.most_common(1)[0][0] if colori else None


# ----------------------------------------------------------------------------- the schemes

# qt6ct's colour file: the 21 roles in QPalette's order (WindowText, Button, Light, Midlight,
# Dark, Mid, Text, BrightText, ButtonText, Base, Window, Shadow, Highlight, HighlightedText,
# Link, LinkVisited, AlternateBase, NoRole, ToolTipBase, ToolTipText, PlaceholderText).
ALTO_CONTRASTO = [
    "#ffffffff", "#ff000000", "#ffffffff", "#ff808080", "#ffffffff", "#ffc0c0c0",
    "#ffffffff", "#ffffff00", "#ffffffff", "#ff000000", "#ff000000", "#ffffffff",
    "#ff00ffff", "#ff000000", "#ffffff00", "#ff00ff00", "#ff000000", "#ff000000",
    "#ff000000", "#ffffff00", "#ffc0c0c0",
]
ALTO_CONTRASTO_SPENTO = [k if i not in (0, 6, 8) else "#ff00ff00"
                         for i, k in enumerate(ALTO_CONTRASTO)]


def configura_qt6ct(cartella, schema):
    """qt6ct's settings in the case's own configuration folder: Fusion with the colour
    scheme schema, a file of qt6ct's or None for the test's high-contrast one."""
    config = os.path.join(cartella, "casa", ".config", "qt6ct")
    os.makedirs(os.path.join(config, "colors"), mode=0o700, exist_ok=True)
    if schema is None:
        schema = os.path.join(config, "colors", "alto-contrasto.conf")
        with open(schema, "w") as f:
            f.write("[ColorScheme]\nactive_colors=%s\ndisabled_colors=%s\ninactive_colors=%s\n" % (
                ", ".join(ALTO_CONTRASTO), ", ".join(ALTO_CONTRASTO_SPENTO),
                ", ".join(ALTO_CONTRASTO)))
    elif not os.path.exists(schema):
        raise c.Saltato("manca lo schema di colori %s (pacchetto qt6ct)" % schema)
    with open(os.path.join(config, "qt6ct.conf"), "w") as f:
        f.write("[Appearance]\ncolor_scheme_path=%s\ncustom_palette=true\nstyle=Fusion\n"
                "standard_dialogs=default\n" % schema)


def ha_tema(nome):
    """Whether Qt has the platform theme plugin nome (libqt6ct.so, libqgtk3.so)."""
    import glob
    return bool(glob.glob("/usr/lib/*/qt6/plugins/platformthemes/" + nome) +
                glob.glob("/usr/lib*/qt6/plugins/platformthemes/" + nome))


# name -> (environment, how to prepare the case's folder, whether the scheme is dark or light)
SENZA_TEMA = {"QT_QPA_PLATFORMTHEME": None, "QT_STYLE_OVERRIDE": None, "GTK_THEME": None}
SCHEMI = {
    "light default": (SENZA_TEMA, None, "chiaro"),
    "qt6ct darker": (dict(SENZA_TEMA, QT_QPA_PLATFORMTHEME="qt6ct"),
                     lambda cartella: configura_qt6ct(cartella,
                                                      "/usr/share/qt6ct/colors/darker.conf"),
                     "scuro"),
    "gtk3 Adwaita:dark": (dict(SENZA_TEMA, QT_QPA_PLATFORMTHEME="gtk3", GTK_THEME="Adwaita:dark"),
                          None, "scuro"),
    "own high-contrast": (dict(SENZA_TEMA, QT_QPA_PLATFORMTHEME="qt6ct"),
                          lambda cartella: configura_qt6ct(cartella, None), "scuro"),
}
PLUGIN = {"qt6ct": "libqt6ct.so", "gtk3": "libqgtk3.so"}


def avvio_schema(nome):
    ambiente, prepara, _ = SCHEMI[nome]

    def avvio(cartella):
        tema = ambiente.get("QT_QPA_PLATFORMTHEME")
        if tema and not ha_tema(PLUGIN[tema]):
            raise c.Saltato("manca il tema %s di Qt (%s)" % (tema, PLUGIN[tema]))
        if prepara:
            prepara(cartella)
        return s.Editor(c.ARGOMENTI.vendrisa, cartella, True, ambiente=ambiente)
    return avvio


def etichetta(finestra, nome):
    return richiedi(lambda: [n for n in s.discendenti(finestra, lambda n: s.ruolo(n) == "label")
                             if n.name == nome], "no label %r in %r" % (nome, finestra.name))[0]


def caso_schema(nome):
    _, _, tono = SCHEMI[nome]

    def corsa(ed):
        # The scheme is in force: the menu bar follows it, dark or light.
        barra = [n for n in s.figli(ed.principale) if s.ruolo(n) == "menu bar"][0]
        colore = richiedi(lambda: fondo(barra), "the menu bar is not on the screen")
        scuro = luminanza(colore) < 0.2
        if scuro != (tono == "scuro"):
            raise Fallito("the %s scheme did not take: the menu bar is %s, not %s" % (
                nome, esadecimale(colore), "dark" if tono == "scuro" else "light"))

        misure = []  # (what, ratio, text, background)

        def misura(cosa, nodo, margine=0):
            r, t, f = contrasto(nodo, margine)
            misure.append((cosa, r, t, f))

        misura('the label "Indirizzo" of the notebook', etichetta(ed.principale, "Indirizzo"))
        ed.entra("ENomes")
        scrivi("Liceo Galilei")
        richiedi(lambda: ed.testo_campo("ENomes") == "Liceo Galilei",
                 "typing into Nome showed %r" % ed.testo_campo("ENomes"))
        richiedi(ed.modificato, "typing into Nome did not show MOD")
        # The caret and the focus frame away from the field measured.
        ed.entra("EIndirizzo")
        misura('the typed text of "Nome"', ed.campi["ENomes"], margine=3)
        misura('"MOD" in the status bar', ed.status3, margine=2)

        c.scegli(ed, "Aiuto", "Informazioni...", "mouse")
        box = c.finestra_nuova(ed, "Informazioni su...", "Informazioni... showed no about box")
        richiedi(lambda: "finestra_attiva" in s.stati(box), "the about box did not become active")
        testi = richiedi(lambda: [n for n in s.discendenti(box, lambda n: s.ruolo(n) == "label")
                                  if n.name], "the about box showed no texts")
        for n in testi:
            misura("the about box's %r" % n.name, n)
        tasto("Return")
        richiedi(lambda: not ed.finestra("Informazioni su..."), "Enter did not close the about box")

        ed.clic_su(ed.pulsanti["Esci"])
        domanda = c.finestra_nuova(ed, "Dati modificati", "Esci on a changed card asked nothing")
        frase = richiedi(lambda: [n for n in s.discendenti(domanda, lambda n: s.ruolo(n) ==
                                                             "label") if "salvare" in n.name],
                         "the question \"Dati modificati\" had no text")[0]
        misura("the question %r" % frase.name, frase)
        c.rispondi(ed, "No")
        if ed.stato_uscita() != 0:
            raise Fallito("Esci answered No did not end the program with exit code 0")

        for cosa, r, t, f in misure:
            print("    %-18s %5.1f:1  %s on %s  %s" % (nome, r, esadecimale(t), esadecimale(f),
                                                      cosa))
        bassi = ["%s %.1f:1 (%s on %s)" % (cosa, r, esadecimale(t), esadecimale(f))
                 for cosa, r, t, f in misure if r < MINIMO]
        if bassi:
            raise Fallito("under %s, below %.1f:1: %s" % (nome, MINIMO, "; ".join(bassi)))
    return corsa


# --------------------------------------------------------------------- the two dialogs' cases


def caso_termine_informazioni(stato):
    """SIGTERM while the about box opened from the menu is up: the box closes and the close
    query runs, as at start-up."""
    def corsa(ed):
        if stato == "changed":
            c.cambia_scheda(ed)
        c.scegli(ed, "Aiuto", "Informazioni...", "mouse")
        c.finestra_nuova(ed, "Informazioni su...", "Informazioni... showed no about box")
        ed.processo.send_signal(signal.SIGTERM)
        if not attendi(lambda: not ed.vivo() or not ed.finestra("Informazioni su..."), 3):
            raise Fallito("SIGTERM left the about box up: the request waited for OK")
        if stato == "changed":
            c.rispondi(ed, "No")
        codice = ed.stato_uscita()
        if codice is None:
            raise Fallito("SIGTERM closed the about box but did not end the program%s" % (
                " after the question was answered No" if stato == "changed" else
                " on an unchanged card"))
        if codice != 0:
            raise Fallito("SIGTERM ended the program with exit code %d" % codice)
    return corsa


# The words of Qt's print dialog as it has them before its translation: none may reach the
# user. The page range ones are those that its Italian catalogue lacks.
INGLESE_STAMPA = {
    "Pages", "Double Sided Printing", "Off", "Long side binding", "Short side binding",
    "Specify pages or ranges separated by commas. Ranges are specified by two numbers "
    "separated by a hyphen. E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
    "Print", "Printer", "Name:", "Properties", "Location:", "Type:", "Output file:",
    "Options >>", "Options <<", "Cancel", "Copies", "Options", "Print range", "Print all",
    "Pages from", "to", "Current Page", "Selection", "Page Set:", "Output Settings", "Copies:",
    "Collate", "Reverse", "Color Mode", "Color", "Grayscale", "Advanced", "Page", "Paper",
    "Page size:", "Orientation", "Portrait", "Landscape", "Margins", "Printer Properties",
    "Job Options", "Local file", "Print to File (PDF)",
}


def testi_di(finestra):
    """What the user may read in a window, or hear from a screen reader that walks it: names
    and descriptions (tooltips) of its parts, with whether each part is on the screen."""
    testi = {}
    for n in s.discendenti(finestra):
        for t in (n.name, n.description):
            if t:
                t = t.replace("&", "")
                testi[t] = testi.get(t, False) or "visibile" in s.stati(n)
    return testi


def caso_stampa_italiano(ed):
    c.scegli(ed, "File", "Stampa...", "mouse")
    dialogo = richiedi(lambda: [w for w in ed.altre_finestre() if s.ruolo(w) == "dialog"],
                       "Stampa... opened no print dialog")[0]
    visti = {}  # English text -> where

    def leggi(dove, finestra):
        for t, mostrato in testi_di(finestra).items():
            if t in INGLESE_STAMPA and (mostrato or t not in visti):
                visti[t] = dove + ("" if mostrato else ", hidden")

    leggi("the print dialog", dialogo)
    opzioni = richiedi(lambda: [n for n in s.discendenti(dialogo, lambda n: s.ruolo(n) ==
                                                           "push button")
                                if n.name.replace("&", "").startswith("Opzioni")],
                       "the print dialog had no \"Opzioni >>\" button")[0]
    ed.clic_su(opzioni)
    schede = richiedi(lambda: [n for n in s.discendenti(dialogo, lambda n: s.ruolo(n) ==
                                                          "page tab")
                               if "visibile" in s.stati(n)],
                      "\"Opzioni >>\" showed no tabs")
    for scheda in schede:
        ed.clic_su(scheda)
        richiedi(lambda: "fuoco" in s.stati(scheda), "a click on the tab %r did not "
                 "take the keyboard there" % scheda.name)
        leggi("the tab %r" % scheda.name, dialogo)
    proprieta = [n for n in s.discendenti(dialogo, lambda n: s.ruolo(n) == "push button")
                 if n.name.replace("&", "").startswith("Propriet") and "attivo" in s.stati(n)]
    if proprieta:
        prima = set(w.name for w in ed.altre_finestre())
        ed.clic_su(proprieta[0])
        finestra = richiedi(lambda: [w for w in ed.altre_finestre() if w.name not in prima],
                            "\"Proprieta'\" opened no window")[0]
        leggi("the window %r" % finestra.name, finestra)
        if finestra.name in INGLESE_STAMPA:
            visti.setdefault(finestra.name, "the title of the properties window")
        tasto("Escape")
        richiedi(lambda: not [w for w in ed.altre_finestre() if w.name == finestra.name],
                 "Escape did not close the window %r" % finestra.name)
    tasto("Escape")
    richiedi(lambda: not ed.altre_finestre(), "Escape did not close the print dialog")
    if visti:
        raise Fallito("the print dialog spoke English: %s" % "; ".join(
            "%r in %s" % (t[:40], dove) for t, dove in sorted(visti.items())))


def registra(casi):
    global c
    c = casi
    for nome in SCHEMI:
        c.riga("contrast under " + nome, "temi", caso_schema(nome), avvio=avvio_schema(nome))
    for stato in ("unchanged", "changed"):
        c.riga("SIGTERM with the about box from the menu up, %s card" % stato, "dialoghi",
               caso_termine_informazioni(stato))
    c.riga("print dialog in Italian", "dialoghi", caso_stampa_italiano)
