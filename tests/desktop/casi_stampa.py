"""Group "stampa": File > Stampa... through the real print dialog, on queues of a cupsd of the
group's own (its configuration, spool, printcap and socket in a temporary folder, queues with a
file: device and cups-filters' Generic PDF driver), stopped by its PID when the group ends.
The editor finds it through CUPS_SERVER; nothing reaches the system's cupsd."""

import os
import shutil
import signal
import subprocess
import tempfile
import time

import scrivania as s
from scrivania import Fallito, attendi, richiedi, tasto

PPD_PDF = ("/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd",
           "/usr/share/cups/model/Generic-PDF_Printer-PDF.ppd")
TITOLO_ERRORE = "Documentazione esperienze"


class CupsPrivato:
    def __init__(self, Saltato):
        cupsd = shutil.which("cupsd", path="/usr/sbin:/sbin:" + os.environ.get("PATH", ""))
        if not cupsd or not shutil.which("lpadmin"):
            raise Saltato("manca cupsd o lpadmin (cups-daemon, cups-client)")
        self.cartella = tempfile.mkdtemp(prefix="vendrisa-cups-")
        self.processo = None
        # cupsd run by root hands the jobs to its filters under an account of its own: the
        # folders on their way must let it through, and write where it writes.
        os.chmod(self.cartella, 0o755)
        for nome in ("conf", "spool", "tmp", "cache", "state", "log", "uscite"):
            os.makedirs(self.percorso(nome))
        os.chmod(self.percorso("tmp"), 0o1777)
        os.chmod(self.percorso("uscite"), 0o777)
        self.socket = self.percorso("cups.sock")
        with open(self.percorso("conf/cupsd.conf"), "w") as f:
            f.write("Listen %s\nLogLevel warn\nBrowsing No\nWebInterface No\n"
                    "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                    "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                    "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                    "</Policy>\n" % self.socket)
        with open(self.percorso("conf/cups-files.conf"), "w") as f:
            f.write("ServerRoot %s\nRequestRoot %s\nTempDir %s\nCacheDir %s\nStateDir %s\n"
                    "ServerBin /usr/lib/cups\nDataDir /usr/share/cups\nFileDevice Yes\n"
                    "Printcap %s\nErrorLog %s\nAccessLog %s\nPageLog %s\n" % (
                        self.percorso("conf"), self.percorso("spool"), self.percorso("tmp"),
                        self.percorso("cache"), self.percorso("state"),
                        self.percorso("printcap"), self.percorso("log/error_log"),
                        self.percorso("log/access_log"), self.percorso("log/page_log")))
        try:
            self.processo = subprocess.Popen(
                [cupsd, "-f", "-c", self.percorso("conf/cupsd.conf"), "-s",
                 self.percorso("conf/cups-files.conf")],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if not attendi(lambda: self.processo.poll() is not None or os.path.exists(
                    self.socket) and self.comando("lpstat", "-r")[0] == 0, 20):
                raise Saltato("il cupsd privato non risponde")
            if self.processo.poll() is not None:
                raise Saltato("il cupsd privato è uscito subito (codice %d)" %
                              self.processo.returncode)
        except BaseException:
            self.chiudi()
            raise

    def percorso(self, nome):
        return os.path.join(self.cartella, nome)

    def uscita(self, coda):
        return self.percorso("uscite/%s.pdf" % coda)

    def ambiente(self):
        a = dict(os.environ)
        a["CUPS_SERVER"] = self.socket
        a["LC_ALL"] = "C"
        return a

    def comando(self, *argomenti):
        r = subprocess.run(argomenti, env=self.ambiente(), stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, timeout=20)
        return r.returncode, r.stdout.decode("utf-8", "replace")

    def aggiungi(self, coda):
        ppd = next((p for p in PPD_PDF if os.path.exists(p)), None)
        if not ppd:
            raise Fallito("no Generic-PDF driver of cups-filters")
        codice, testo = self.comando("lpadmin", "-p", coda, "-E", "-v",
                                     "file:" + self.uscita(coda), "-P", ppd)
        if codice != 0:
            raise Fallito("lpadmin could not add the queue %s: %s" % (coda, testo))

    def lavori(self, coda, quali="not-completed"):
        testo = self.comando("lpstat", "-W", quali, "-o", coda)[1]
        return [r for r in testo.splitlines() if r.startswith(coda + "-")]

    def chiudi(self):
        if self.processo and self.processo.poll() is None:
            os.kill(self.processo.pid, signal.SIGTERM)
            try:
                self.processo.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.kill(self.processo.pid, signal.SIGKILL)
                self.processo.wait()
        shutil.rmtree(self.cartella, ignore_errors=True)


class SessioneStampa:
    """The usual desktop, and the private cupsd with its queues beside it."""

    def __init__(self, c, con_wm):
        self.cups = CupsPrivato(c.Saltato)
        try:
            self.sessione = s.Sessione(con_wm)
            self.con_wm = con_wm
            self.cartella = self.sessione.cartella
            for coda in ("accetta", "rifiuta", "ferma"):
                self.cups.aggiungi(coda)
            self.cups.comando("cupsreject", "rifiuta")
            self.cups.comando("cupsdisable", "ferma")
        except BaseException:
            self.cups.chiudi()
            raise

    def chiudi(self):
        try:
            self.sessione.chiudi()
        finally:
            self.cups.chiudi()


def registra(c):
    stato = {}

    def sessione(con_wm):
        stato["s"] = SessioneStampa(c, con_wm)
        return stato["s"]

    c.SESSIONI["stampa"] = sessione

    def avvio(coda):
        def parti(cartella):
            cups = stato["s"].cups
            # The print dialog opens on the system's default printer.
            codice, testo = cups.comando("lpadmin", "-d", coda)
            if codice != 0:
                raise Fallito("lpadmin could not make %s the default: %s" % (coda, testo))
            return s.Editor(c.ARGOMENTI.vendrisa, cartella, True,
                            ambiente={"CUPS_SERVER": cups.socket})
        return parti

    def stampa_dal_dialogo(ed, coda):
        """Ctrl+P, the print dialog on coda, Enter on its Print button."""
        tasto("ctrl+p")
        dialogo = richiedi(lambda: ed.altre_finestre() and ed.altre_finestre()[0],
                           "Ctrl+P opened no print dialog")
        richiedi(lambda: "finestra_attiva" in s.stati(dialogo),
                 "the print dialog never became the active window")
        richiedi(lambda: any(n.name == coda for n in s.discendenti(
            dialogo, lambda n: s.ruolo(n) == "combo box")),
            "the print dialog did not offer the printer %s" % coda)
        tasto("Return")
        richiedi(lambda: dialogo not in ed.altre_finestre(),
                 "Enter did not close the print dialog")

    def nessun_errore(ed, perche):
        # The window takes typing again only once the print command has ended: an error
        # report would be up by then, and hold the keyboard.
        box = ed.finestra(TITOLO_ERRORE)
        if not box:
            try:
                c.cambia_scheda(ed)
            except Fallito:
                pass
            box = ed.finestra(TITOLO_ERRORE)
        if box:
            raise Fallito("%s, but the error report said %r" % (perche, c.testi_di(box)))
        if not ed.modificato():
            raise Fallito("%s, but the window took no typing afterwards" % perche)

    def rifiutata(ed):
        cups = stato["s"].cups
        stampa_dal_dialogo(ed, "rifiuta")
        box = richiedi(lambda: ed.finestra(TITOLO_ERRORE),
                       "a queue that rejects jobs took the print-out without a word")
        atteso = ('La stampante "rifiuta" non accetta lavori: '
                  'Destination "rifiuta" is not accepting jobs.')
        if atteso not in c.testi_di(box):
            raise Fallito("the error report read %r" % c.testi_di(box))
        if cups.lavori("rifiuta", "all"):
            raise Fallito("a job was created on the rejecting queue: %r" %
                          cups.lavori("rifiuta", "all"))
        tasto("Return")
        richiedi(lambda: not ed.finestra(TITOLO_ERRORE), "Enter did not close the error report")
        if not ed.vivo():
            raise Fallito("the program ended after the error report")

    def accettata(ed):
        cups = stato["s"].cups
        stampa_dal_dialogo(ed, "accetta")
        richiedi(lambda: cups.lavori("accetta", "completed"),
                 "no job of the print-out completed on the accepting queue", 60)
        with open(cups.uscita("accetta"), "rb") as f:
            if b"%PDF-" not in f.read():
                raise Fallito("the queue's output holds no PDF")
        nessun_errore(ed, "the job was printed")

    def ferma(ed):
        cups = stato["s"].cups
        stampa_dal_dialogo(ed, "ferma")
        richiedi(lambda: cups.lavori("ferma"), "the stopped queue holds no job")
        nessun_errore(ed, "the stopped queue holds the job")

    c.riga("print: a queue that rejects jobs, the error report names it", "stampa",
           rifiutata, avvio=avvio("rifiuta"))
    c.riga("print: an accepting queue prints the card", "stampa", accettata,
           avvio=avvio("accetta"))
    c.riga("print: a stopped queue holds the job, no error", "stampa", ferma,
           avvio=avvio("ferma"))
