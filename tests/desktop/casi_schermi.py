"""Where the main window opens, on screens of other sizes and scales and under a second window
manager: the whole frame on the screen's work area, the designed place at the first start, and
on a screen smaller than the window everything still within reach.

A case that needs another screen starts a second X server (and its window manager) on the same
buses, as the same user logging in on another monitor: the program, started again with the
same home folder, finds the settings the first run left.
"""

import os
import tempfile

import scrivania as s
from scrivania import Fallito, attendi, richiedi, tasto

c = None  # the casi module, given to registra

POSIZIONE_DI_PROGETTO = (251, 115)
GRANDE = "1920x1080x24"  # the groups' own screen


class AltroSchermo(s.Sessione):
    """Another X server with its window manager on the buses of the running session; DISPLAY
    points to it until chiudi()."""

    def __init__(self, schermo, wm):
        self.cartella = tempfile.mkdtemp(prefix="vendrisa-schermo-")
        self.processi = []
        self.con_wm = True
        self.schermo = tuple(int(n) for n in schermo.split("x")[:2])
        self.wm = wm
        self._display = os.environ["DISPLAY"]
        try:
            self._avvia_x(schermo)
            self._avvia_wm(wm)
        except BaseException:
            self.chiudi()
            raise

    def chiudi(self):
        try:
            super().chiudi()
        finally:
            os.environ["DISPLAY"] = self._display


class EditorSuSchermo(s.Editor):
    """The program on a screen of its own, closed together with it."""

    def __init__(self, schermo, *argomenti, **opzioni):
        self.schermo = schermo
        try:
            super().__init__(*argomenti, **opzioni)
        except BaseException:
            schermo.chiudi()
            raise

    def chiudi(self):
        try:
            super().chiudi()
        finally:
            self.schermo.chiudi()


def area_di_lavoro():
    """(left, top, right, bottom) of the screen, without the panels of the window manager."""
    from Xlib import display as xdisplay
    d = xdisplay.Display()
    try:
        radice = d.screen().root
        area = radice.get_full_property(d.intern_atom("_NET_WORKAREA"), 0)
        if area and len(area.value) >= 4:
            x, y, w, h = area.value[:4]
        else:
            x, y, w, h = 0, 0, d.screen().width_in_pixels, d.screen().height_in_pixels
        return x, y, x + w, y + h
    finally:
        d.close()


def sporgenze(rettangolo, area, dove="the work area"):
    """What of rettangolo (left, top, right, bottom) lies outside area, in words."""
    l, t, r, b = rettangolo
    al, at, ar, ab = area
    fuori = []
    if l < al:
        fuori.append("its left edge %d pixels beyond %s" % (al - l, dove))
    if t < at:
        fuori.append("its top %d pixels above %s" % (at - t, dove))
    if r > ar:
        fuori.append("its right edge %d pixels beyond %s" % (r - ar, dove))
    if b > ab:
        fuori.append("its bottom %d pixels below %s" % (b - ab, dove))
    return fuori


def bordi_ai(nodo, scala=1):
    x, y, w, h = (round(n * scala) for n in s.estensione(nodo))
    return x, y, x + w, y + h


def scala_ai(ed, bordi):
    """What AT-SPI's extents are multiplied by to give the X server's pixels: under
    QT_SCALE_FACTOR Qt 6.4 reports them in its own scaled units."""
    larghezza = s.estensione(ed.principale)[2]
    return (bordi[2] - bordi[0]) / larghezza if larghezza else 1


def intera_sullo_schermo(ed, come):
    """The main window's frame inside the work area, as the X server has it, and its status
    line inside the window, as AT-SPI has them (its coordinates and the X server's differ by a
    few pixels under some window managers)."""
    bordi = c.bordi_fermi(ed)
    area = area_di_lavoro()
    fuori = sporgenze(bordi, area)
    if fuori:
        raise Fallito("%s the window opened with %s (frame %s, work area %s)" % (
            come, ", ".join(fuori), bordi, area))
    scala = scala_ai(ed, bordi)
    finestra = bordi_ai(ed.principale, scala)
    for nome, nodo in (("the status line", ed.status1), ("the MOD cell", ed.status3)):
        parte = bordi_ai(nodo, scala)
        fuori = sporgenze(parte, finestra, "the window")
        if fuori or parte[2] <= parte[0] or parte[3] <= parte[1]:
            raise Fallito("%s %s was cut off: %s (%s, window %s)" % (
                come, nome, ", ".join(fuori) or "not shown", parte, finestra))
    return bordi


def id_finestra(ed):
    r = richiedi(lambda: s.subprocess.run(
        ["xdotool", "search", "--pid", str(ed.pid), "--name", "^Vendrisa 4.0"],
        stdout=s.subprocess.PIPE, timeout=20).stdout.split(), "xdotool did not find the window")
    return r[0].decode()


def esci(ed):
    c.scegli(ed, "File", "Esci", "alt")
    if ed.stato_uscita() != 0:
        raise Fallito("File > Esci did not end the program")
    ed.chiudi()


def caso_riavvio_piu_piccolo(wm, dimensione, angolo):
    """Left near the bottom-right corner of the large screen at dimensione, the window comes
    back wholly on a 1024x768 screen."""
    def corsa(ed):
        finestra = id_finestra(ed)
        s.xdotool("windowsize", finestra, *dimensione)
        x0, y0, x1, y1 = area_di_lavoro()
        s.xdotool("windowmove", finestra, x1 - dimensione[0] - angolo, y1 - dimensione[1] - angolo)
        lasciata = c.bordi_fermi(ed)
        if lasciata[2] < 1024 or lasciata[3] < 768:
            raise Fallito("xdotool could not take the window to the corner: %s" % (lasciata,))
        esci(ed)
        ancora = EditorSuSchermo(AltroSchermo("1024x768x24", wm), c.ARGOMENTI.vendrisa,
                                 ed.cartella, True)
        try:
            intera_sullo_schermo(ancora, "left at %s on a 1920x1080 screen and started again "
                                 "on a 1024x768 one," % (lasciata,))
        finally:
            ancora.chiudi()
    return corsa


IMPOSTAZIONI = os.path.join("casa", ".config", "Vendrisa", "vendrisa.conf")


def scrivi_posto(cartella, x, y, larghezza, altezza):
    """The settings a run of the program leaves for its window's place."""
    file = os.path.join(cartella, IMPOSTAZIONI)
    os.makedirs(os.path.dirname(file), mode=0o700, exist_ok=True)
    with open(file, "w") as f:
        f.write("[finestra]\nx=%d\ny=%d\nlarghezza=%d\naltezza=%d\n" % (
            x, y, larghezza, altezza))


def leggi_posto(cartella):
    """The [finestra] keys of the settings file, as text."""
    valori = {}
    sezione = None
    with open(os.path.join(cartella, IMPOSTAZIONI)) as f:
        for riga in f:
            riga = riga.strip()
            if riga.startswith("["):
                sezione = riga
            elif sezione == "[finestra]" and "=" in riga:
                chiave, valore = riga.split("=", 1)
                valori[chiave] = valore
    return valori


# For a group on Wayland, where a program gets no window position: prepara_posto_x11 before
# the run leaves the place an X11 run would have, controlla_posto_x11 after the program has
# closed normally says whether that place is still there and the size was remembered.
POSTO_X11 = (300, 200, 700, 500)


def prepara_posto_x11(cartella):
    scrivi_posto(cartella, *POSTO_X11)


def controlla_posto_x11(cartella):
    valori = leggi_posto(cartella)
    if (valori.get("x"), valori.get("y")) != tuple(str(n) for n in POSTO_X11[:2]):
        raise Fallito("a run on Wayland overwrote the window's place remembered under X11 with "
                      "x=%s, y=%s (it was %d, %d)" % (valori.get("x"), valori.get("y"),
                                                      *POSTO_X11[:2]))
    if not valori.get("larghezza", "").isdigit() or not valori.get("altezza", "").isdigit():
        raise Fallito("the run on Wayland did not remember the window's size (%r)" % valori)


def avvio_grande_quanto(schermo, wm):
    """A size remembered as large as the whole screen, at its top-left corner."""
    def avvio(cartella):
        w, h = (int(n) for n in schermo.split("x")[:2])
        scrivi_posto(cartella, 0, 0, w, h)
        return EditorSuSchermo(AltroSchermo(schermo, wm), c.ARGOMENTI.vendrisa, cartella, True)
    return avvio


def caso_grande_quanto(ed):
    """A remembered size as large as the screen keeps the status line on it."""
    intera_sullo_schermo(ed, "with a size remembered as large as the screen,")


def caso_posizione_di_progetto(ed):
    """The first start puts the frame's top-left corner at the designed place."""
    bordi = intera_sullo_schermo(ed, "at the first start")
    if bordi[:2] != POSIZIONE_DI_PROGETTO:
        raise Fallito("at the first start the frame's top-left corner was at %s, not at the "
                      "designed %s" % (bordi[:2], POSIZIONE_DI_PROGETTO))


def avvio_su(schermo, wm, ambiente=None):
    def avvio(cartella):
        return EditorSuSchermo(AltroSchermo(schermo, wm), c.ARGOMENTI.vendrisa, cartella, True,
                               ambiente=ambiente)
    return avvio


def caso_centrata(ed):
    """Where the designed place would take the frame off the screen, it opens centred."""
    l, t, r, b = intera_sullo_schermo(ed, "at the first start on an 800x600 screen")
    al, at, ar, ab = area_di_lavoro()
    scarto = (abs((l + r) - (al + ar)) // 2, abs((t + b) - (at + ab)) // 2)
    if max(scarto) > 1:
        raise Fallito("at the first start on an 800x600 screen the frame %s was not centred "
                      "in the work area %s" % ((l, t, r, b), (al, at, ar, ab)))


def focalizzato(ed):
    for n in s.discendenti(ed.principale, lambda n: s.ruolo(n) in ("text", "entry"),
                           lambda n: s.ruolo(n) not in ("text", "entry", "combo box")):
        if "fuoco" in s.stati(n):
            return n
    return None


def larghezza_memo(ed, come):
    c.scegli(ed, "Visualizza", "Commenti", "alt")
    richiedi(lambda: ed.pagina() == "3 - Commenti", "Visualizza > Commenti did not show its "
             "page %s" % come)
    return s.estensione(ed.campi["MCommenti"])[2]


def avvio_scalata(schermo, confronta_memo):
    """The program at 2x on schermo; with confronta_memo, first once at 1x on the large screen
    for the width of a memo in a window just opened."""
    def avvio(cartella):
        larghezza = None
        if confronta_memo:
            prima = s.Editor(c.ARGOMENTI.vendrisa, os.path.join(cartella, "1x"), True)
            try:
                larghezza = larghezza_memo(prima, "at 1x")
            finally:
                prima.chiudi()
        ed = EditorSuSchermo(AltroSchermo(schermo, "openbox"), c.ARGOMENTI.vendrisa, cartella,
                             True, ambiente={"QT_SCALE_FACTOR": "2"})
        ed.larghezza_memo_1x = larghezza
        return ed
    return avvio


def caso_scalata(schermo, scorre):
    """At 2x on schermo the frame and the status line are on the screen, and the page shows
    its last field when the Tab key reaches it; where scorre, the page has to scroll for it,
    and the memos keep the width of a window just opened at 1x."""
    def corsa(ed):
        come = "at 2x scaling on a %s screen," % schermo
        bordi = intera_sullo_schermo(ed, come)
        scala = scala_ai(ed, bordi)
        c.scegli(ed, "Visualizza", "Autori", "alt")
        richiedi(lambda: ed.pagina() == "1.2 Autori e riferimenti",
                 "Visualizza > Autori did not show its page " + come)
        l, t, r, b = bordi_ai(ed.campi["ETitolo"], scala)
        s.clic(l + 8, (t + b) // 2)
        richiedi(lambda: ed.ha_fuoco("ETitolo"), "a click into the title did not put the caret "
                 "there " + come)
        ultimo = "Collaborazioni esterne"
        nodi = s.discendenti(ed.principale, lambda n: n.name == ultimo and
                             s.ruolo(n) in ("text", "entry"))
        if not nodi:
            raise Fallito("no field %r on the page %s" % (ultimo, come))
        campo = nodi[0]
        stato = bordi_ai(ed.status1, scala)
        if scorre and bordi_ai(campo, scala)[3] <= stato[1]:
            raise Fallito("%s %r showed before the page scrolled (%s): the case proves "
                          "nothing" % (come, ultimo, bordi_ai(campo, scala)))
        for _ in range(8):
            tasto("Tab")
        richiedi(lambda: "fuoco" in s.stati(campo),
                 "eight Tabs from the title did not reach %r %s" % (ultimo, come))
        barra = bordi_ai(ed.pulsanti["Esci"].parent, scala)

        def visibile():
            l, t, r, b = bordi_ai(campo, scala)
            # The whole height, and the left end where the caret is.
            return t >= barra[3] and b <= stato[1] and bordi[0] <= l < bordi[2] - 20
        if not attendi(visibile):
            raise Fallito("%s the page did not scroll to %r: the field was at %s, between the "
                          "toolbar ending at %d and the status line starting at %d" % (
                              come, ultimo, bordi_ai(campo, scala), barra[3], stato[1]))
        s.scrivi("Museo")
        richiedi(lambda: s.testo(campo) == "Museo",
                 "typing into %r %s did not reach it" % (ultimo, come))
        richiedi(lambda: ed.modificato(), "MOD did not show %s after typing" % come)
        if ed.larghezza_memo_1x is not None:
            larghezza = larghezza_memo(ed, come)
            if larghezza != ed.larghezza_memo_1x:
                raise Fallito("%s the comments memo was %d wide, not %d as in a window just "
                              "opened at 1x: its lines would change with the screen" % (
                                  come, larghezza, ed.larghezza_memo_1x))
    return corsa


def registra(casi):
    global c
    c = casi
    for gruppo, wm in (("schermi", "openbox"), ("icewm", "icewm")):
        c.SESSIONI[gruppo] = (lambda wm: lambda con_wm: s.Sessione(con_wm, GRANDE, wm))(wm)
        c.riga("%s: 800x500 left at the bottom-right corner, restarted on 1024x768" % wm, gruppo,
               caso_riavvio_piu_piccolo(wm, (800, 500), 10))
        c.riga("%s: a size as large as a 1024x768 screen" % wm, gruppo, caso_grande_quanto,
               avvio=avvio_grande_quanto("1024x768x24", wm))
        c.riga("%s: first start at the designed place" % wm, gruppo, caso_posizione_di_progetto)
        if wm != "openbox":  # openbox centres it by itself
            c.riga("%s: first start on 800x600, centred" % wm, gruppo, caso_centrata,
                   avvio=avvio_su("800x600x24", wm))
    c.riga("2x scaling on 1366x768: everything within reach", "schermi",
           caso_scalata("1366x768", False), avvio=avvio_scalata("1366x768x24", False))
    c.riga("2x scaling on 1024x600: the page scrolls, the memos keep their width", "schermi",
           caso_scalata("1024x600", True), avvio=avvio_scalata("1024x600x24", True))
