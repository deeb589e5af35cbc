"""The editor on a Wayland desktop: sway without a screen, with XWayland, driven by keyboard
alone through the compositor (wayland.py), read through AT-SPI and through sway's own tree.

The platform the editor picks when the user names none, and that every dialog takes the
keyboard after the "Dati modificati" question; the start on a Wayland desktop that has neither
XWayland nor Qt's Wayland platform.
"""

import os
import shutil
import signal
import subprocess

import scrivania as s
import wayland as w
from scrivania import Fallito, attendi, richiedi

GRUPPO = "wayland"
APRI = "Apri scheda di documentazione"
SALVA = "Salva scheda di documentazione"


def sessione(con_wm):
    try:
        sessione = w.SessioneWayland()
    except w.SwayAssente as e:
        raise CASI.Saltato(str(e))
    s.INGRESSO = w.Tastiera()
    return sessione


CASI = None  # the casi module, given to registra


def finestra_sway(titolo):
    for n in w.finestre_sway():
        if n.get("name") == titolo:
            return n
    return None


def cambia_scheda(ed):
    """A change by keyboard: Tab from the window's start reaches the school type."""
    s.tasto("Tab")
    richiedi(lambda: ed.ha_fuoco("CBTipo"), "Tab did not put the caret into Tipo")
    s.scrivi("LS")
    richiedi(ed.modificato, "typing into Tipo did not show MOD")


def rispondi(ed, lettera, risposta):
    """Answers the "Dati modificati" question by its underlined letter (Escape for Annulla)."""
    box = richiedi(lambda: not ed.vivo() or ed.finestra("Dati modificati"),
                   "no \"Dati modificati\" question was asked")
    if box is True:
        raise Fallito("the program ended without asking to save the changed card")
    con_tastiera(ed, "Dati modificati")
    s.tasto(lettera)
    richiedi(lambda: not ed.finestra("Dati modificati") or not ed.vivo(),
             "%s did not answer %s to the \"Dati modificati\" question" % (lettera, risposta))


def con_tastiera(ed, titolo):
    """The window titled so is the one sway gives the keyboard to."""
    def fuoco():
        n = w.finestra_a_fuoco()
        return n and n.get("name") == titolo
    if not attendi(fuoco):
        n = w.finestra_a_fuoco()
        raise Fallito("\"%s\" showed but the keyboard went to %s" % (
            titolo, "\"%s\"" % n.get("name") if n else "no window"))


def dialogo_file(ed, titolo, percorso, tasto_finale):
    """Types a path into the file dialog, checks that it arrived, then Enter or Escape."""
    d = CASI.finestra_nuova(ed, titolo, "the file dialog \"%s\" did not open" % titolo)
    con_tastiera(ed, titolo)
    campo = richiedi(lambda: [n for n in s.discendenti(d, lambda n: s.ruolo(n) in (
        "text", "entry") and "fuoco" in s.stati(n))],
        "the file dialog had no field for the name under the caret")[0]
    s.tasto("ctrl+a")
    s.scrivi(percorso)
    if not attendi(lambda: s.testo(campo) == percorso):
        raise Fallito("typing into \"%s\" showed %r instead of the path" % (
            titolo, s.testo(campo)))
    s.tasto(tasto_finale)
    richiedi(lambda: not ed.finestra(titolo) or not ed.vivo(),
             "%s did not close the file dialog \"%s\"" % (tasto_finale, titolo))


def file_esci(ed):
    """File > Esci from the keyboard: Alt pressed and released alone, then F, then E (wtype's
    keymaps carry no modifier map, so XWayland sees no Alt chord)."""
    s.INGRESSO.alt_da_solo()
    richiedi(lambda: any("fuoco" in s.stati(m) for m in ed.menu.values()),
             "Alt pressed and released did not give the menu bar the keyboard")
    s.tasto("f")
    CASI.attendi_menu(ed, "File", "Alt, then F")
    s.tasto("e")


def caso_piattaforma(atteso):
    """Which platform the window is on, as sway sees it: xwayland (X11) or xdg_shell."""
    def corsa(ed):
        n = richiedi(lambda: finestra_sway(ed.titolo()),
                     "sway listed no window titled %r" % ed.titolo())
        if n.get("shell") != atteso:
            raise Fallito("the main window was a %s window, not %s" % (n.get("shell"), atteso))
    return corsa


def avvio_piattaforma(ambiente, argomenti=()):
    def avvio(cartella):
        return s.Editor(CASI.ARGOMENTI.vendrisa, cartella, True, argomenti=argomenti,
                        ambiente=ambiente)
    return avvio


def caso_dialogo(comando):
    """The file dialogs after the "Dati modificati" question, by keyboard alone."""
    def corsa(ed):
        scheda = os.path.join(ed.cartella, "esempio.vd4")
        shutil.copy(CASI.ARGOMENTI.scheda, scheda)
        salvata = os.path.join(ed.cartella, "salvata")
        cambia_scheda(ed)
        if comando in ("open-enter", "open-escape"):
            s.tasto("ctrl+o")
            rispondi(ed, "n", "No")
            if comando == "open-enter":
                dialogo_file(ed, APRI, scheda, "Return")
                richiedi(lambda: ed.titolo() == "Vendrisa 4.0  - esempio.vd4",
                         "Enter in the open dialog left the caption %r" % ed.titolo())
            else:
                # A name that matches no file: no completion list to close first.
                dialogo_file(ed, APRI, os.path.join(ed.cartella, "nessuna.vd4"), "Escape")
                if not ed.modificato() or ed.titolo() != s.TITOLO_NUOVO:
                    raise Fallito("Escape in the open dialog changed the card")
            return
        if comando == "esci":
            file_esci(ed)
        elif comando == "close-request":
            w.swaymsg("[title=\"^%s$\"]" % s.TITOLO_NUOVO, "kill")
        else:
            ed.processo.send_signal(signal.SIGTERM)
        if comando == "close-request":
            rispondi(ed, "Escape", "Annulla")
            if attendi(lambda: not ed.vivo(), 1) or not ed.modificato():
                raise Fallito("Annulla to sway's close request lost the changed card")
            return
        rispondi(ed, "s", "Sì")
        if comando == "sigterm-escape":
            dialogo_file(ed, SALVA, salvata, "Escape")
            if attendi(lambda: not ed.vivo(), 1):
                raise Fallito("Escape in the save dialog after SIGTERM ended the program (exit "
                              "code %s): the changes were lost" % ed.processo.returncode)
            if not ed.modificato():
                raise Fallito("Escape in the save dialog after SIGTERM left no MOD")
            return
        dialogo_file(ed, SALVA, salvata, "Return")
        codice = ed.stato_uscita()
        if codice != 0:
            raise Fallito("saving from the close question ended the program with %s" % codice)
        if not os.path.exists(salvata + ".vd4"):
            raise Fallito("the save dialog's Enter wrote no salvata.vd4")
    return corsa


def caso_posto_ricordato(ed):
    """The place the editor remembers is the window's real one, as sway put it: on XWayland
    an X11 position, where a Wayland window would have none to give."""
    w.swaymsg("[title=\"^%s$\"]" % s.TITOLO_NUOVO,
              "floating enable, resize set 760 520, move position 120 90")

    def spostata():
        n = finestra_sway(s.TITOLO_NUOVO)
        if n and n["rect"]["x"] == 120:
            return n
        return None
    n = richiedi(spostata, "sway did not float and move the main window")
    atteso = (n["rect"]["x"] + n["window_rect"]["x"], n["rect"]["y"] + n["window_rect"]["y"])
    file_esci(ed)
    if ed.stato_uscita() != 0:
        raise Fallito("File > Esci on an unchanged card did not end the program")
    valori = {}
    percorso = os.path.join(ed.cartella, "casa", ".config", "Vendrisa", "vendrisa.conf")
    if os.path.exists(percorso):
        with open(percorso, encoding="utf-8", errors="replace") as f:
            sezione = None
            for riga in f:
                riga = riga.strip()
                if riga.startswith("["):
                    sezione = riga
                elif "=" in riga and sezione == "[finestra]":
                    chiave, valore = riga.split("=", 1)
                    valori[chiave] = valore
    ricordato = (valori.get("x"), valori.get("y"))
    if ricordato != tuple(str(v) for v in atteso):
        raise Fallito("the window stood at %d,%d but the editor remembered %s" % (
            atteso + (",".join(str(v) for v in ricordato),)))


class Avvio:
    """A start that shows no window: the program's exit and what it wrote on the terminal."""

    def __init__(self, cartella, ambiente, binario):
        self.cartella = cartella
        env = dict(os.environ)
        env.update({"HOME": cartella, "LC_ALL": "C.UTF-8"})
        for nome, valore in ambiente.items():
            if valore is None:
                env.pop(nome, None)
            else:
                env[nome] = valore
        env.pop("QT_QPA_PLATFORM", None)
        with open(os.path.join(cartella, "stderr.txt"), "wb") as errori:
            try:
                r = subprocess.run([binario], env=env, cwd=cartella, stdout=subprocess.DEVNULL,
                                   stderr=errori, timeout=30)
                self.codice = r.returncode
            except subprocess.TimeoutExpired:
                self.codice = None
        with open(os.path.join(cartella, "stderr.txt"), "rb") as f:
            self.errori = f.read().decode("utf-8", "replace")

    def chiudi(self):
        pass


def copia_senza_wayland(cartella):
    """The editor beside a qt.conf whose plugin folder holds every platform but Wayland's: what
    the editor finds where qt6-wayland is not installed."""
    cartella_qt = subprocess.run(["qtpaths6", "--query", "QT_INSTALL_PLUGINS"],
                             stdout=subprocess.PIPE, text=True, check=True).stdout.strip()
    piattaforme = os.path.join(cartella, "plugins", "platforms")
    os.makedirs(piattaforme)
    for nome in os.listdir(os.path.join(cartella_qt, "platforms")):
        if not nome.startswith("libqwayland"):
            os.symlink(os.path.join(cartella_qt, "platforms", nome),
                       os.path.join(piattaforme, nome))
    binario = os.path.join(cartella, "bin", "vendrisa")
    os.makedirs(os.path.dirname(binario))
    shutil.copy(CASI.ARGOMENTI.vendrisa, binario)
    with open(os.path.join(cartella, "bin", "qt.conf"), "w") as f:
        f.write("[Paths]\nPlugins=%s\n" % os.path.join(cartella, "plugins"))
    return binario


def avvio_senza_schermo(xwayland_installato):
    def avvio(cartella):
        ambiente = {"DISPLAY": None}
        if not xwayland_installato:
            ambiente["PATH"] = os.path.join(cartella, "vuota")
        return Avvio(cartella, ambiente, copia_senza_wayland(cartella))
    return avvio


def caso_senza_schermo(attesi):
    """Neither XWayland in the session nor Qt's Wayland platform: a message naming the package."""
    def corsa(a):
        if a.codice != 1:
            raise Fallito("the start ended with %s instead of 1: %s" % (a.codice, a.errori[-300:]))
        mancano = [t for t in attesi if t not in a.errori]
        if mancano:
            raise Fallito("the start message did not say %s: %r" % (
                " / ".join(mancano), a.errori.strip().splitlines()[-2:]))
        if "sessione grafica" in a.errori:
            raise Fallito("the start message told a user inside a Wayland session to start a "
                          "graphical session")
    return corsa


def registra(c):
    global CASI
    CASI = c
    c.SESSIONI[GRUPPO] = sessione
    for nome, ambiente, argomenti, atteso in (
            ("none named: X11 through XWayland", {}, (), "xwayland"),
            ("QT_QPA_PLATFORM=wayland respected", {"QT_QPA_PLATFORM": "wayland"}, (),
             "xdg_shell"),
            ("-platform wayland respected", {}, ("-platform", "wayland"), "xdg_shell"),
            ("XWayland unreachable: Wayland instead", {"DISPLAY": ":64999"}, (), "xdg_shell")):
        c.riga("wayland platform: " + nome, GRUPPO, caso_piattaforma(atteso),
               avvio=avvio_piattaforma(ambiente, argomenti))
    for comando in ("open-enter", "open-escape", "esci", "close-request", "sigterm",
                    "sigterm-escape"):
        c.riga("wayland keyboard after Dati modificati: " + comando, GRUPPO,
               caso_dialogo(comando))
    c.riga("wayland remembered place: the real X11 one", GRUPPO, caso_posto_ricordato)
    c.riga("wayland start, neither XWayland nor qt6-wayland installed", GRUPPO,
           caso_senza_schermo(["xwayland", "qt6-wayland"]),
           avvio=avvio_senza_schermo(False))
    c.riga("wayland start, XWayland off in the session, no qt6-wayland", GRUPPO,
           caso_senza_schermo(["XWayland", "DISPLAY", "qt6-wayland"]),
           avvio=avvio_senza_schermo(True))
