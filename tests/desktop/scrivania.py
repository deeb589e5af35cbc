"""A private desktop for the editor: X server, session bus with the accessibility bus, an
optional window manager, and the real program on it.

The program is driven only through the X server (XTest, by xdotool) and read only through
AT-SPI; the clipboard and the primary selection go through xclip. Every wait polls with a
deadline.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

ATTESA = 10.0  # seconds: the longest any single thing may take to show up


class Fallito(Exception):
    """A case failed; the message says what a user would have seen."""


def attendi(condizione, scadenza=ATTESA, passo=0.03):
    """The first true value of condizione() within the deadline, else None."""
    fine = time.monotonic() + scadenza
    while True:
        try:
            valore = condizione()
        except Exception:  # the tree changes under us while windows come and go
            valore = None
        if valore:
            return valore
        if time.monotonic() >= fine:
            return None
        time.sleep(passo)


def richiedi(condizione, frase, scadenza=ATTESA):
    valore = attendi(condizione, scadenza)
    if not valore:
        raise Fallito(frase)
    return valore


class WmAssente(Exception):
    """The window manager asked for is not installed or did not start."""


class Sessione:
    """Xvfb started with -displayfd, a session bus, the accessibility bus with accessibility
    switched on as a desktop's settings do, and a window manager when asked: openbox, or
    another EWMH one named by wm (icewm, xfwm4). schermo is Xvfb's screen, "WxHxD"."""

    def __init__(self, con_wm, schermo="1280x1024x24", wm="openbox"):
        self.cartella = tempfile.mkdtemp(prefix="vendrisa-desktop-")
        self.processi = []
        self.con_wm = con_wm
        self.schermo = tuple(int(n) for n in schermo.split("x")[:2])
        self.wm = wm if con_wm else None
        try:
            self._avvia_x(schermo)
            self._avvia_bus()
            if con_wm:
                self._avvia_wm(wm)
        except BaseException:
            self.chiudi()
            raise

    def _avvia(self, argomenti, **opzioni):
        opzioni.setdefault("stdout", subprocess.DEVNULL)
        opzioni.setdefault("stderr", subprocess.DEVNULL)
        p = subprocess.Popen(argomenti, **opzioni)
        self.processi.append(p)
        return p

    def _avvia_x(self, schermo):
        lettura, scrittura = os.pipe()
        self._avvia(["Xvfb", "-displayfd", str(scrittura), "-screen", "0", schermo,
                     "-nolisten", "tcp", "-noreset"], pass_fds=(scrittura,))
        os.close(scrittura)
        numero = b""
        fine = time.monotonic() + ATTESA
        while not numero.endswith(b"\n") and time.monotonic() < fine:
            pezzo = os.read(lettura, 16)
            if not pezzo:
                break
            numero += pezzo
        os.close(lettura)
        if not numero.strip():
            raise RuntimeError("Xvfb non ha dato il numero del display")
        os.environ["DISPLAY"] = ":" + numero.decode().strip()

    def _avvia_bus(self):
        # Nothing of the desktop the suite may run from: its own buses only.
        for variabile in ("AT_SPI_BUS_ADDRESS", "DBUS_SESSION_BUS_ADDRESS", "SESSION_MANAGER",
                          "XAUTHORITY", "WAYLAND_DISPLAY"):
            os.environ.pop(variabile, None)
        casa = os.path.join(self.cartella, "sessione")
        for nome, sotto in (("HOME", ""), ("XDG_CONFIG_HOME", ".config"),
                            ("XDG_DATA_HOME", ".local/share"), ("XDG_CACHE_HOME", ".cache"),
                            ("XDG_STATE_HOME", ".local/state"), ("XDG_RUNTIME_DIR", "run")):
            percorso = os.path.join(casa, sotto)
            os.makedirs(percorso, mode=0o700, exist_ok=True)
            os.environ[nome] = percorso
        bus = self._avvia(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                          stdout=subprocess.PIPE)
        indirizzo = bus.stdout.readline().decode().strip()
        if not indirizzo:
            raise RuntimeError("dbus-daemon non ha dato l'indirizzo del bus")
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = indirizzo
        for lanciatore in ("/usr/libexec/at-spi-bus-launcher",
                           "/usr/lib/at-spi2-core/at-spi-bus-launcher"):
            if os.path.exists(lanciatore):
                self._avvia([lanciatore, "--launch-immediately"])
                break
        else:
            raise RuntimeError("at-spi-bus-launcher non trovato")

        def proprieta(azione, *resto):
            return subprocess.run(
                ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                 "/org/a11y/bus", "org.freedesktop.DBus.Properties." + azione,
                 "string:org.a11y.Status", "string:IsEnabled", *resto],
                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=5).returncode == 0

        # What a desktop's accessibility setting does: toolkits read this to switch on.
        if not attendi(lambda: proprieta("Get")):
            raise RuntimeError("il bus dell'accessibilita' non risponde")
        if not proprieta("Set", "variant:boolean:true"):
            raise RuntimeError("accessibilita' non attivabile")

    def _avvia_wm(self, wm):
        from Xlib import display as xdisplay
        comandi = {"openbox": ["openbox", "--sm-disable"], "icewm": ["icewm"],
                   "xfwm4": ["xfwm4", "--compositor=off", "--sm-client-disable"]}
        if not shutil.which(comandi[wm][0]):
            if wm == "openbox":
                raise RuntimeError("openbox non installato")
            raise WmAssente("%s non installato" % wm)
        self._avvia(comandi[wm])
        d = xdisplay.Display()
        atomo = d.intern_atom("_NET_SUPPORTING_WM_CHECK")
        radice = d.screen().root
        partito = attendi(lambda: radice.get_full_property(atomo, 0))
        d.close()
        if not partito:
            if wm == "openbox":
                raise RuntimeError("openbox non parte")
            raise WmAssente("%s non parte" % wm)

    def chiudi(self):
        for p in reversed(self.processi):
            if p.poll() is None:
                p.terminate()
        for p in reversed(self.processi):
            try:
                p.wait(timeout=5)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
        shutil.rmtree(self.cartella, ignore_errors=True)


# ---------------------------------------------------------------------------------- input

# Where keys and clicks go in: None is the X server through XTest (xdotool); a desktop that
# takes them another way (a Wayland compositor) puts here an object with tasto, scrivi and clic.
INGRESSO = None


def xdotool(*argomenti):
    subprocess.run(["xdotool", *map(str, argomenti)], check=True, timeout=20)


def tasto(*sequenze):
    """Key chords as X names them: "alt+f", "ctrl+v", "Return"."""
    if INGRESSO:
        return INGRESSO.tasto(*sequenze)
    xdotool("key", "--clearmodifiers", *sequenze)


def premi(nome):
    xdotool("keydown", nome)


def rilascia(nome):
    xdotool("keyup", nome)


# Characters typed beyond the server's keymap, each held on a keycode of its own.
_TASTI_AGGIUNTI = {}


def _tasti_liberi():
    r = subprocess.run(["xmodmap", "-pke"], stdout=subprocess.PIPE, check=True, timeout=20,
                       text=True)
    return [int(riga.split()[1]) for riga in r.stdout.splitlines()
            if riga.startswith("keycode") and riga.split("=", 1)[1].strip() == ""]


def _mappa_caratteri(testo):
    """Puts every character of testo that the keymap lacks on a free keycode first, as a real
    layout holds it (AltGr+I gives the arrow on an Italian one). xdotool would otherwise remap
    a keycode for one keystroke and put it back at once, and the program, reading the keymap
    after the change, sees a key with no text."""
    mancanti = [c for c in dict.fromkeys(testo) if ord(c) > 0x7E and c not in _TASTI_AGGIUNTI]
    if not mancanti:
        return
    liberi = [k for k in _tasti_liberi() if k not in _TASTI_AGGIUNTI.values()]
    espressioni = []
    for c, codice in zip(mancanti, liberi):
        _TASTI_AGGIUNTI[c] = codice
        espressioni += ["-e", "keycode %d = U%04X" % (codice, ord(c))]
    subprocess.run(["xmodmap", *espressioni], check=True, timeout=20)


def scrivi(testo):
    if INGRESSO:
        return INGRESSO.scrivi(testo)
    _mappa_caratteri(testo)
    xdotool("type", "--delay", "5", "--", testo)


def clic(x, y, pulsante=1):
    if INGRESSO:
        return INGRESSO.clic(x, y, pulsante)
    xdotool("mousemove", x, y, "click", pulsante)


def muovi(x, y):
    xdotool("mousemove", x, y)


def appunti(testo, selezione="clipboard"):
    """Puts the text on the clipboard or the primary selection as another program would."""
    p = subprocess.Popen(["xclip", "-selection", selezione, "-t", "UTF8_STRING", "-i"],
                         stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    p.communicate(testo.encode("utf-8"), timeout=10)


def leggi_appunti(selezione="clipboard"):
    r = subprocess.run(["xclip", "-selection", selezione, "-o"], stdout=subprocess.PIPE,
                       stderr=subprocess.DEVNULL, timeout=10)
    return r.stdout.decode("utf-8", "replace") if r.returncode == 0 else None


def menu_a_comparsa():
    """How many pop-up menus the X server shows: unmanaged windows taller than a tooltip."""
    from Xlib import display as xdisplay, X
    d = xdisplay.Display()
    try:
        n = 0
        for w in d.screen().root.query_tree().children:
            a = w.get_attributes()
            if a.override_redirect and a.map_state == X.IsViewable and \
                    w.get_geometry().height > 60:
                n += 1
        return n
    finally:
        d.close()


def vuota_appunti(selezione="clipboard"):
    appunti("", selezione)


# ------------------------------------------------------------------------------- AT-SPI


def _atspi():
    import pyatspi  # after the session bus exists: the library connects when imported
    return pyatspi


def stati(nodo):
    pyatspi = _atspi()
    s = nodo.getState()
    return {nome for nome, valore in (
        ("attivo", pyatspi.STATE_ENABLED), ("sensibile", pyatspi.STATE_SENSITIVE),
        ("fuoco", pyatspi.STATE_FOCUSED), ("visibile", pyatspi.STATE_SHOWING),
        ("selezionato", pyatspi.STATE_SELECTED), ("finestra_attiva", pyatspi.STATE_ACTIVE),
        ("modale", pyatspi.STATE_MODAL), ("premuto", pyatspi.STATE_PRESSED),
        ("marcato", pyatspi.STATE_CHECKED)) if s.contains(valore)}


# The roles the tests look for, by their constant: the names AT-SPI gives them change between
# releases (at-spi2-core 2.56 calls a push button "button"), the constants do not. A role not
# listed here is shown by its constant's own name.
_NOMI_RUOLI = {}


def _nomi_ruoli():
    if not _NOMI_RUOLI:
        pyatspi = _atspi()
        for nome, costante in (
                ("push button", pyatspi.ROLE_PUSH_BUTTON), ("label", pyatspi.ROLE_LABEL),
                ("text", pyatspi.ROLE_TEXT), ("entry", pyatspi.ROLE_ENTRY),
                ("combo box", pyatspi.ROLE_COMBO_BOX), ("list", pyatspi.ROLE_LIST),
                ("list item", pyatspi.ROLE_LIST_ITEM), ("menu bar", pyatspi.ROLE_MENU_BAR),
                ("menu", pyatspi.ROLE_MENU), ("menu item", pyatspi.ROLE_MENU_ITEM),
                ("popup menu", pyatspi.ROLE_POPUP_MENU), ("page tab", pyatspi.ROLE_PAGE_TAB),
                ("page tab list", pyatspi.ROLE_PAGE_TAB_LIST),
                ("scroll bar", pyatspi.ROLE_SCROLL_BAR), ("image", pyatspi.ROLE_IMAGE),
                ("table", pyatspi.ROLE_TABLE), ("table cell", pyatspi.ROLE_TABLE_CELL),
                ("table row", pyatspi.ROLE_TABLE_ROW), ("tree", pyatspi.ROLE_TREE),
                ("tree table", pyatspi.ROLE_TREE_TABLE), ("tree item", pyatspi.ROLE_TREE_ITEM),
                ("frame", pyatspi.ROLE_FRAME), ("dialog", pyatspi.ROLE_DIALOG),
                ("alert", pyatspi.ROLE_ALERT), ("panel", pyatspi.ROLE_PANEL),
                ("filler", pyatspi.ROLE_FILLER), ("tool bar", pyatspi.ROLE_TOOL_BAR),
                ("status bar", pyatspi.ROLE_STATUS_BAR), ("check box", pyatspi.ROLE_CHECK_BOX),
                ("progress bar", pyatspi.ROLE_PROGRESS_BAR), ("separator", pyatspi.ROLE_SEPARATOR),
                ("column header", pyatspi.ROLE_COLUMN_HEADER),
                ("application", pyatspi.ROLE_APPLICATION), ("window", pyatspi.ROLE_WINDOW),
                ("html container", pyatspi.ROLE_HTML_CONTAINER),
                ("document web", pyatspi.ROLE_DOCUMENT_WEB)):
            _NOMI_RUOLI[int(costante)] = nome
    return _NOMI_RUOLI


def ruolo(nodo):
    r = nodo.getRole()
    return _nomi_ruoli().get(int(r), str(r))


def figli(nodo):
    try:
        return [c for c in nodo if c is not None]
    except Exception:
        return []


def discendenti(nodo, filtro=lambda n: True, dentro=lambda n: True):
    """Every node below nodo that passes filtro; dentro decides whether to descend."""
    risultato = []
    pila = figli(nodo)[::-1]
    while pila:
        n = pila.pop()
        try:
            if filtro(n):
                risultato.append(n)
            if dentro(n):
                pila.extend(figli(n)[::-1])
        except Exception:
            continue
    return risultato


def estensione(nodo):
    """(x, y, width, height) on the screen."""
    pyatspi = _atspi()
    e = nodo.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def centro(nodo):
    x, y, w, h = estensione(nodo)
    return x + w // 2, y + h // 2


def testo(nodo):
    try:
        t = nodo.queryText()
        return t.getText(0, -1)
    except NotImplementedError:
        return nodo.name


def valore_combo(nodo):
    """The text a combo box shows: that of its line edit."""
    for f in discendenti(nodo, lambda n: ruolo(n) in ("text", "entry")):
        return testo(f)
    return nodo.name


def albero(nodo, profondita=0, righe=None):
    righe = [] if righe is None else righe
    righe.append("  " * profondita + "%s %r %s" % (ruolo(nodo), nodo.name, sorted(stati(nodo))))
    for c in figli(nodo):
        albero(c, profondita + 1, righe)
    return righe


# --------------------------------------------------------------------------- the editor

# The fields by the accessible name of their label when the window opens.
CAMPI = {
    "ETitolo": "Titolo", "MECodice": "Codice", "CBTipo": "Tipo", "ENomes": "Nome",
    "EIndirizzo": "Indirizzo", "MECap": "CAP", "EComune": "Comune", "MEProv": "Prov",
    "METel": "Tel", "EUrls": "URL della scuola", "ENomec": "Nome del coordinatore",
    "MDescriz": "Descrivi l'esperienza", "MHardware": "Descrivi hardware",
    "MCommenti": "Commenti e suggerimenti",
}
PULSANTI = ["Esci", "Apri", "Salva", "Stampa", "Taglia", "Copia", "Incolla", "<<", "<", ">"]
MENU = {
    "File": ["Nuovo", "Apri...", "Salva", "Salva con nome...", "Stampa...",
             "Anteprima di stampa...", "Esci"],
    "Modifica": ["Taglia", "Copia", "Incolla", "Seleziona tutto"],
    "Visualizza": ["Scuola", "Autori", "Discipline", "Descrizione", "Hard&Soft", "Commenti"],
    "Aiuto": ["Aiuto...", "Informazioni..."],
}
PAGINE = ["1.1 Scuola", "1.2 Autori e riferimenti", "1.3 Discipline coinvolte",
          "2.1 Descrizione generale", "2.2 Hardware e software", "3 - Commenti"]
# A field that shows only while its page does.
CAMPO_DI_PAGINA = ["ENomes", "ETitolo", "CBDisciplina1", "MDescriz", "MHardware", "MCommenti"]
TITOLO_NUOVO = "Vendrisa 4.0 - Documentazione esperienze"


class Editor:
    """The real program in a folder of its own, with the window's parts found once."""

    def __init__(self, binario, cartella, con_wm, argomenti=(), comando=None, ambiente=None,
                 titolo=TITOLO_NUOVO):
        """argomenti follow the program's name; comando starts it another way (xdg-open) and
        the window is then the one of the process running binario; ambiente changes the
        environment (None removes a variable); titolo is the caption the main window shows
        once the about box is closed, None to stop there."""
        self.cartella = cartella
        self.con_wm = con_wm
        self.binario = os.path.realpath(binario)
        self.tramite = comando is not None
        casa = os.path.join(cartella, "casa")
        cambi = ambiente
        ambiente = dict(os.environ)
        for nome, sotto in (("HOME", ""), ("XDG_CONFIG_HOME", ".config"),
                            ("XDG_DATA_HOME", ".local/share"), ("XDG_CACHE_HOME", ".cache"),
                            ("XDG_STATE_HOME", ".local/state")):
            percorso = os.path.join(casa, sotto)
            os.makedirs(percorso, mode=0o700, exist_ok=True)
            ambiente[nome] = percorso
        # Accessibility comes from the session's setting, as on a desktop, never from Qt's
        # own switches; and the real X server, not the offscreen one of the unit tests.
        for variabile in ("QT_QPA_PLATFORM", "QT_ACCESSIBILITY",
                          "QT_LINUX_ACCESSIBILITY_ALWAYS_ON"):
            ambiente.pop(variabile, None)
        ambiente["LC_ALL"] = "C.UTF-8"
        for nome, valore in (cambi or {}).items():
            if valore is None:
                ambiente.pop(nome, None)
            else:
                ambiente[nome] = valore
        self.uscita_errori = open(os.path.join(cartella, "stderr.txt"), "wb")
        self.processo = subprocess.Popen(comando or [binario, *argomenti], cwd=cartella,
                                         env=ambiente, stdout=self.uscita_errori,
                                         stderr=self.uscita_errori)
        self.pid = None
        self.app = richiedi(self._trova_app, "the program did not appear on the desktop")
        informazioni = richiedi(lambda: self.finestra("Informazioni su..."),
                                "no about box at start")
        # What showed with the about box: the start-up order is about box, then the card.
        self.con_informazioni = [w.name for w in self.finestre()]
        self.principale = None
        # Enter reaches the box only once it holds the keyboard, which the window manager
        # gives it some time after it shows: on a busy machine, later; the first window of a
        # new session (the window manager's own start, the fonts) later still.
        if self.con_wm:
            attiva = lambda: "finestra_attiva" in stati(informazioni)
            # Under a very heavy load openbox has now and then left the first window of a
            # program without the keyboard; a user then clicks it. Said on stderr, so that a
            # program that stops taking the keyboard at start shows in every log.
            if not attendi(attiva, 2 * ATTESA) and INGRESSO is None:
                sys.stderr.write("the about box was not active after %d s: clicked\n" %
                                 (2 * ATTESA))
                x, y, w, _ = estensione(informazioni)
                clic(x + w // 2, y + 6)  # the box's top margin, away from its button
            richiedi(attiva, "the about box showed but never became the active window",
                     scadenza=ATTESA)
        tasto("Return")
        if titolo is None:
            return
        self.principale = richiedi(
            lambda: self.finestra(titolo, ruoli=("frame",)),
            "the main window did not show the caption %r after the about box was closed" %
            titolo)
        self._indicizza()
        if con_wm:
            richiedi(lambda: "finestra_attiva" in stati(self.principale),
                     "the main window did not become active")

    def _trova_app(self):
        pyatspi = _atspi()
        for a in figli(pyatspi.Registry.getDesktop(0)):
            pid = a.get_process_id()
            # Under Qt's gtk3 platform theme GTK registers the same process a second time,
            # with no windows: the program's windows are those of its Qt entry.
            if a.get_toolkit_name() not in ("Qt", "qt"):
                continue
            if pid == self.processo.pid or self.tramite and self._esegue_binario(pid):
                self.pid = pid
                return a
        return None

    def _esegue_binario(self, pid):
        try:
            return os.path.realpath("/proc/%d/exe" % pid) == self.binario
        except OSError:
            return False

    def finestre(self):
        """The program's top-level windows on the screen."""
        return [w for w in figli(self.app) if "visibile" in stati(w)]

    def finestra(self, titolo=None, ruoli=None, inizio=False):
        for w in self.finestre():
            if ruoli and ruolo(w) not in ruoli:
                continue
            if titolo is None or w.name == titolo or (inizio and w.name.startswith(titolo)):
                return w
        return None

    def altre_finestre(self):
        """The windows shown besides the main one: dialogs, message boxes, help."""
        return [w for w in self.finestre() if w != self.principale and ruolo(w) != "popup menu"]

    def _indicizza(self):
        foglie = ("list", "combo box", "menu bar", "label", "text", "push button", "page tab",
                  "scroll bar", "image")
        nodi = []  # (node, role, name), each asked once: every question is a bus round trip
        pila = figli(self.principale)[::-1]
        while pila:
            n = pila.pop()
            r = ruolo(n)
            nodi.append((n, r, n.name if r in ("text", "combo box", "push button", "page tab")
                         else ""))
            if r not in foglie:
                pila.extend(figli(n)[::-1])
        self.campi = {}
        for chiave, nome in CAMPI.items():
            memo = chiave.startswith("M") and not chiave.startswith("ME")
            for n, r, nn in nodi:
                if r in ("text", "combo box") and (nn == nome or memo and nn.startswith(nome)):
                    self.campi[chiave] = n
                    break
            else:
                raise RuntimeError("campo non trovato: " + chiave)
        # The discipline combos follow the school type in the window's order.
        combo = [n for n, r, nn in nodi if r == "combo box"]
        self.campi["CBDisciplina1"] = combo[1]
        self.nomi_iniziali = {c: n.name for c, n in self.campi.items()}
        barra = [n for n, r, nn in nodi if r == "push button" and nn == "<<"][0].parent
        self.pulsanti = dict(zip(PULSANTI, [b for b in figli(barra) if ruolo(b) == "push button"]))
        self.schede = {nn: n for n, r, nn in nodi if r == "page tab"}
        # The status bar is the last part of the window's surface: Status1 with the gauge
        # inside it, then the right-hand panel with Status3.
        superficie = [n for n in figli(self.principale) if ruolo(n) != "menu bar"][0]
        stato = figli(superficie)[-1]
        self.status1 = [n for n in figli(stato) if ruolo(n) == "label"][0]
        self.indicatore = figli(self.status1)[0]
        destra = [n for n in figli(stato) if ruolo(n) != "label"][0]
        self.status3 = [n for n in figli(destra) if ruolo(n) == "label"][0]
        barra_menu = [n for n in figli(self.principale) if ruolo(n) == "menu bar"][0]
        self.menu = {m.name: m for m in figli(barra_menu)}

    # -- reading
    def testo_campo(self, campo):
        n = self.campi[campo]
        return valore_combo(n) if ruolo(n) == "combo box" else testo(n)

    def ha_fuoco(self, campo):
        n = self.campi[campo]
        if ruolo(n) == "combo box":
            return any("fuoco" in stati(f) for f in [n] + figli(n))
        return "fuoco" in stati(n)

    def modifica_attiva(self):
        """Whether the "Modifica" menu and the three edit buttons can be used, as a pair."""
        return ("attivo" in stati(self.menu["Modifica"]),
                all("attivo" in stati(self.pulsanti[p]) for p in ("Taglia", "Copia", "Incolla")))

    def modificato(self):
        return self.status3.name == "MOD"

    def indicatore_visibile(self):
        return "visibile" in stati(self.indicatore)

    def titolo(self):
        return self.principale.name

    def pagina(self):
        for nome, campo in zip(PAGINE, CAMPO_DI_PAGINA):
            if "visibile" in stati(self.campi[campo]):
                return nome
        return None

    def menu_aperto(self):
        """The title of the menu whose list shows, or None."""
        for nome, m in self.menu.items():
            if "visibile" in stati(figli(m)[0]):
                return nome
        return None

    def stato_uscita(self, scadenza=ATTESA):
        try:
            return self.processo.wait(timeout=scadenza)
        except subprocess.TimeoutExpired:
            return None

    def vivo(self):
        if self.pid not in (None, self.processo.pid):
            return self._esegue_binario(self.pid)
        return self.processo.poll() is None

    # -- acting
    def clic_su(self, nodo, pulsante=1):
        x, y = centro(nodo)
        clic(x, y, pulsante)

    def entra(self, campo):
        """Clicks into a field (at its left end, inside the text)."""
        x, y, w, h = estensione(self.campi[campo])
        clic(x + min(4, w // 2), y + min(h // 2, 10))
        richiedi(lambda: self.ha_fuoco(campo),
                 "a click into %s did not put the caret there" % CAMPI.get(campo, campo))

    def vai_a_pagina(self, pagina):
        gruppo = {"1": "1 - Dati", "2": "2 - Descrizione", "3": "3 - Commenti"}[pagina[0]]
        if self.pagina() == pagina:
            return
        self.clic_su(self.schede[gruppo])
        if pagina != gruppo and pagina in self.schede:
            richiedi(lambda: "visibile" in stati(self.schede[pagina]), "tab %s not shown" % pagina)
            self.clic_su(self.schede[pagina])
        richiedi(lambda: self.pagina() == pagina, "page %s did not show" % pagina)

    def chiudi(self):
        if self.pid not in (None, self.processo.pid) and self._esegue_binario(self.pid):
            os.kill(self.pid, 9)  # started by xdg-open, not a child of ours
        if self.processo.poll() is None:
            self.processo.kill()
        self.processo.wait()
        self.uscita_errori.close()
