"""A Wayland desktop for the editor: sway without a screen (its headless back end), with
XWayland, the session bus and the accessibility bus of scrivania.Sessione, and one virtual
keyboard for the whole session.

sway refuses to run as root, so it runs as the unprivileged "nobody" with a runtime folder of
its own; the programs under test may stay root and reach it through the socket's full path.
Keys go in through wtype (the virtual-keyboard protocol): one wtype lives as long as the
session and holds the seat's keyboard, because when the last keyboard of a seat goes away the
compositor takes the keyboard from every client and Qt does not get it back. Windows, focus and
geometry are read from sway itself (swaymsg -t get_tree).
"""

import json
import os
import sys
import shutil
import signal
import subprocess
import time

import scrivania as s

UTENTE = 65534  # nobody


def come_utente(comando):
    """comando run as the unprivileged user when the suite runs as root, else as it is."""
    if os.getuid() != 0:
        return comando
    return ["setpriv", "--reuid=%d" % UTENTE, "--regid=%d" % UTENTE, "--clear-groups",
            *comando]


class SwayAssente(Exception):
    """sway, XWayland or wtype is missing or did not start."""


class SessioneWayland(s.Sessione):
    """sway headless on an output of schermo ("WxH"), with XWayland started at once so that
    DISPLAY is known before the first X client comes."""

    def __init__(self, con_wm=True, schermo="1280x1024"):
        # Always a compositor: on Wayland it is the window manager too.
        self.cartella = None
        self.processi = []
        self.con_wm = True
        self.wm = "sway"
        self.schermo = tuple(int(n) for n in schermo.split("x")[:2])
        self.tastiera = None
        self.sway = None
        for programma in ("sway", "swaymsg", "Xwayland", "wtype", "setpriv", "xhost"):
            if not shutil.which(programma):
                raise SwayAssente("manca %s" % programma)
        import tempfile
        self.cartella = tempfile.mkdtemp(prefix="vendrisa-wayland-")
        os.chmod(self.cartella, 0o755)  # nobody walks through it to its own folder
        try:
            self._avvia_bus()
            self._avvia_sway(schermo)
            self._avvia_tastiera()
        except BaseException:
            self.chiudi()
            raise

    def _avvia_sway(self, schermo):
        cartella = os.path.join(self.cartella, "sway")
        os.mkdir(cartella, 0o700)
        if os.getuid() == 0:
            os.chown(cartella, UTENTE, UTENTE)
        configurazione = os.path.join(self.cartella, "sway.conf")
        dove_display = os.path.join(cartella, "display")
        # XWayland from the start, so DISPLAY is known before the first X client; a window that
        # asks to be activated gets the keyboard, as the big desktops give it to the windows of
        # the program already in use (sway's own default only marks it urgent, which would hide
        # a program that steals the keyboard back from its own dialog).
        with open(configurazione, "w") as f:
            f.write("xwayland force\n"
                    "output HEADLESS-1 mode %s position 0 0\n"
                    "default_border normal\n"
                    "focus_on_window_activation focus\n"
                    "exec sh -c 'printf %%s \"$DISPLAY\" > %s.tmp && mv %s.tmp %s'\n" % (
                        schermo, dove_display, dove_display, dove_display))
        os.chmod(configurazione, 0o644)
        ambiente = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "XDG_RUNTIME_DIR": cartella, "HOME": cartella,
            "WLR_BACKENDS": "headless", "WLR_RENDERER": "pixman",
            "WLR_LIBINPUT_NO_DEVICES": "1", "LC_ALL": "C.UTF-8",
        }
        self._log_sway = open(os.path.join(self.cartella, "sway.log"), "wb")
        # A group of its own: XWayland and what sway starts go with it.
        # VENDRISA_SWAY_DEBUG=1: sway's debug log, to see what it did last when it dies.
        debug = ["-d"] if os.environ.get("VENDRISA_SWAY_DEBUG") else []
        self.sway = self._avvia(come_utente(["sway", *debug, "-c", configurazione]),
                                env=ambiente, stdout=self._log_sway, stderr=self._log_sway,
                                start_new_session=True)

        def pronto():
            if self.sway.poll() is not None:
                raise SwayAssente("sway e' uscito con il codice %d: %s" % (
                    self.sway.returncode, self._ultime_righe()))
            nomi = os.listdir(cartella)
            ipc = [n for n in nomi if n.startswith("sway-ipc.")]
            wl = [n for n in nomi if n.startswith("wayland-") and not n.endswith(".lock")]
            if ipc and wl and "display" in nomi:
                return ipc[0], wl[0]
            return None

        fine = time.monotonic() + 3 * s.ATTESA
        trovato = None
        while trovato is None and time.monotonic() < fine:
            trovato = pronto()
            time.sleep(0.05)
        if trovato is None:
            raise SwayAssente("sway non ha aperto i suoi socket: %s" % self._ultime_righe())
        ipc, wl = trovato
        os.environ["SWAYSOCK"] = os.path.join(cartella, ipc)
        # The full path: the programs under test have a runtime folder of their own.
        os.environ["WAYLAND_DISPLAY"] = os.path.join(cartella, wl)
        with open(os.path.join(cartella, "display")) as f:
            os.environ["DISPLAY"] = f.read().strip()
        if not os.environ["DISPLAY"]:
            raise SwayAssente("sway non ha avviato XWayland")
        self.display_x = os.environ["DISPLAY"]
        # XWayland lets in only the compositor's user: the programs under test are let in by
        # their user's name, as a desktop does for its own user.
        import pwd
        utente = pwd.getpwuid(os.getuid()).pw_name
        permesso = lambda: subprocess.run(
            come_utente(["xhost", "+si:localuser:" + utente]),
            env={"PATH": ambiente["PATH"], "DISPLAY": self.display_x},
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10).returncode == 0
        if not s.attendi(permesso, 3 * s.ATTESA):
            raise SwayAssente("XWayland su %s non risponde" % self.display_x)
        # Another X server may have held that number and let the permission in.
        if not self._xwayland_di_sway():
            raise SwayAssente("%s non e' l'XWayland di sway" % self.display_x)

    def _xwayland_di_sway(self):
        for voce in os.listdir("/proc"):
            if not voce.isdigit():
                continue
            try:
                with open("/proc/%s/cmdline" % voce, "rb") as f:
                    parti = f.read().split(b"\0")
                if os.path.basename(parti[0]) == b"Xwayland" and \
                        self.display_x.encode() in parti and \
                        os.getpgid(int(voce)) == self.sway.pid:
                    return True
            except (OSError, IndexError):
                continue
        return False

    def _ultime_righe(self):
        try:
            with open(os.path.join(self.cartella, "sway.log"), "rb") as f:
                return " / ".join(f.read().decode("utf-8", "replace").splitlines()[-3:])
        except OSError:
            return ""

    def _avvia_tastiera(self):
        self.tastiera = self._avvia(["wtype", "-"], stdin=subprocess.PIPE)
        if not s.attendi(lambda: "keyboard" in tipi_dispositivi() or None):
            raise SwayAssente("wtype non ha dato una tastiera al posto di lavoro")

    def chiudi(self):
        if self.tastiera and self.tastiera.stdin:
            try:
                self.tastiera.stdin.close()
            except OSError:
                pass
        sway = getattr(self, "sway", None)
        coda = None
        if sway is not None and sway.poll() is not None:
            # sway died under the cases: what it said last tells why (read before the session's
            # folder goes).
            try:
                with open(os.path.join(self.cartella, "sway.log"), "rb") as f:
                    coda = f.read().decode("utf-8", "replace").splitlines()[-60:]
            except OSError:
                coda = []
        super().chiudi()
        if coda is not None:
            sys.stderr.write("sway ended with code %d during the cases; its log ends:\n%s\n" %
                             (sway.returncode, "\n".join("    | " + r for r in coda)))
        if sway:
            try:
                os.killpg(sway.pid, signal.SIGKILL)  # XWayland, whose parent sway was
            except ProcessLookupError:
                pass
        if getattr(self, "_log_sway", None):
            self._log_sway.close()


# ------------------------------------------------------------------------------- sway


def swaymsg(*argomenti):
    r = subprocess.run(["swaymsg", "-r", *argomenti], stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, timeout=10, check=True)
    return json.loads(r.stdout.decode("utf-8"))


def tipi_dispositivi():
    return {d.get("type") for d in swaymsg("-t", "get_inputs")}


def albero_sway():
    return swaymsg("-t", "get_tree")


def finestre_sway(radice=None):
    """Every window sway manages: nodes with a pid, tiled and floating."""
    radice = radice or albero_sway()
    pila, trovate = [radice], []
    while pila:
        n = pila.pop()
        if n.get("pid") and n.get("type") in ("con", "floating_con"):
            trovate.append(n)
        pila.extend(n.get("nodes", []) + n.get("floating_nodes", []))
    return trovate


def finestra_a_fuoco():
    for n in finestre_sway():
        if n.get("focused"):
            return n
    return None


# ------------------------------------------------------------------------------- input


def _wtype(*argomenti):
    subprocess.run(["wtype", *argomenti], check=True, timeout=20, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


class Tastiera:
    """Keys for scrivania.tasto and scrivania.scrivi through the compositor, as a user's keyboard
    reaches a program: one short wtype per chord or text, while the session's own wtype keeps
    the seat's keyboard. The seat has no pointer: these desktops are driven by keyboard alone.

    wtype's keymaps carry no modifier map, so an X11 program (on XWayland) sees Ctrl and Shift
    but not Alt held with a letter; the menus are reached as a user also can, by Alt pressed
    and released alone, then the letter (alt_da_solo)."""

    MODIFICATORI = {"alt": "alt", "ctrl": "ctrl", "shift": "shift", "super": "logo"}

    def tasto(self, *sequenze):
        for sequenza in sequenze:
            parti = sequenza.split("+")
            argomenti = []
            for m in parti[:-1]:
                argomenti += ["-M", self.MODIFICATORI[m.lower()]]
            argomenti += ["-k", parti[-1]]
            for m in reversed(parti[:-1]):
                argomenti += ["-m", self.MODIFICATORI[m.lower()]]
            _wtype(*argomenti)

    def scrivi(self, testo):
        _wtype("--", testo)

    def clic(self, x, y, pulsante=1):
        raise s.Fallito("this desktop has no pointer: a Wayland case uses the keyboard alone")

    def alt_da_solo(self):
        _wtype("-P", "Alt_L", "-p", "Alt_L")
