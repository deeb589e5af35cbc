"""A small DevTools protocol client for the installed chromium, over --remote-debugging-pipe.

No network port and no websocket: chromium reads commands from fd 3 and writes replies and
events to fd 4, each a JSON text ended by a NUL byte.
"""

import base64
import fcntl
import json
import os
import select
import subprocess
import tempfile
import time


class ErroreCdp(Exception):
    pass


class Chromium:
    def __init__(self, eseguibile, cartella_profilo, larghezza=1200, altezza=900):
        self._r_nostro, self._w_chromium = os.pipe()  # chromium -> us
        self._r_chromium, self._w_nostro = os.pipe()  # us -> chromium
        argomenti = [
            eseguibile,
            "--headless",
            "--disable-gpu",
            "--disable-quic",
            "--no-first-run",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--disable-extensions",
            "--remote-debugging-pipe",
            "--user-data-dir=" + cartella_profilo,
            "--window-size=%d,%d" % (larghezza, altezza),
        ]
        if os.geteuid() == 0:
            argomenti.append("--no-sandbox")
        argomenti.append("about:blank")

        def fd_chromium():
            # Through fresh numbers first, so that neither end overwrites the other.
            a = fcntl.fcntl(self._r_chromium, fcntl.F_DUPFD, 10)
            b = fcntl.fcntl(self._w_chromium, fcntl.F_DUPFD, 10)
            os.dup2(a, 3)
            os.dup2(b, 4)

        self._log = tempfile.TemporaryFile()
        self.processo = subprocess.Popen(
            argomenti,
            stdin=subprocess.DEVNULL,
            stdout=self._log,
            stderr=self._log,
            preexec_fn=fd_chromium,
            pass_fds=(3, 4),
        )
        os.close(self._r_chromium)
        os.close(self._w_chromium)
        self._buffer = b""
        self._id = 0
        self.eventi = []
        self.sessione = None

    def chiudi(self):
        try:
            self.comando("Browser.close", sessione=False, attesa=10)
        except Exception:
            pass
        try:
            self.processo.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.processo.kill()
            self.processo.wait()
        os.close(self._w_nostro)
        os.close(self._r_nostro)

    def registro(self):
        self._log.seek(0)
        return self._log.read().decode("utf-8", "replace")

    def _leggi_messaggio(self, scadenza):
        while b"\0" not in self._buffer:
            resto = scadenza - time.monotonic()
            if resto <= 0:
                raise ErroreCdp("nessuna risposta da chromium entro il tempo")
            pronti, _, _ = select.select([self._r_nostro], [], [], resto)
            if not pronti:
                continue
            dati = os.read(self._r_nostro, 1 << 20)
            if not dati:
                raise ErroreCdp("chromium ha chiuso il canale:\n" + self.registro())
            self._buffer += dati
        messaggio, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(messaggio)

    def comando(self, metodo, parametri=None, sessione=True, attesa=30):
        self._id += 1
        richiesta = {"id": self._id, "method": metodo, "params": parametri or {}}
        if sessione and self.sessione:
            richiesta["sessionId"] = self.sessione
        dati = json.dumps(richiesta).encode() + b"\0"
        while dati:
            dati = dati[os.write(self._w_nostro, dati):]
        scadenza = time.monotonic() + attesa
        while True:
            m = self._leggi_messaggio(scadenza)
            if m.get("id") == self._id:
                if "error" in m:
                    raise ErroreCdp("%s: %s" % (metodo, m["error"]))
                return m.get("result", {})
            if "method" in m:
                self.eventi.append(m)

    def attendi_evento(self, metodo, attesa=30):
        scadenza = time.monotonic() + attesa
        while True:
            for i, e in enumerate(self.eventi):
                if e["method"] == metodo:
                    return self.eventi.pop(i)
            m = self._leggi_messaggio(scadenza)
            if "method" in m:
                self.eventi.append(m)

    def apri_scheda(self):
        """A page target with its own flat session, Page and Runtime events on."""
        t = self.comando("Target.createTarget", {"url": "about:blank"}, sessione=False)
        s = self.comando(
            "Target.attachToTarget", {"targetId": t["targetId"], "flatten": True}, sessione=False
        )
        self.sessione = s["sessionId"]
        self.comando("Page.enable")
        self.comando("Runtime.enable")

    def vai(self, url):
        self.eventi = [e for e in self.eventi if e["method"] != "Page.loadEventFired"]
        r = self.comando("Page.navigate", {"url": url})
        if r.get("errorText"):
            raise ErroreCdp("navigazione a %s: %s" % (url, r["errorText"]))
        self.attendi_evento("Page.loadEventFired")

    def valuta(self, espressione):
        r = self.comando(
            "Runtime.evaluate",
            {"expression": espressione, "returnByValue": True, "awaitPromise": True},
        )
        if "exceptionDetails" in r:
            raise ErroreCdp("eccezione in %r: %s" % (espressione, r["exceptionDetails"]))
        return r["result"].get("value")

    def tasto(self, chiave, codice=None, testo=None, codice_virtuale=0):
        giu = {"type": "keyDown", "key": chiave, "code": codice or chiave,
               "windowsVirtualKeyCode": codice_virtuale}
        if testo is not None:
            giu["text"] = testo
        self.comando("Input.dispatchKeyEvent", giu)
        self.comando("Input.dispatchKeyEvent", {"type": "keyUp", "key": chiave,
                                                "code": codice or chiave,
                                                "windowsVirtualKeyCode": codice_virtuale})

    def scrivi(self, testo):
        for c in testo:
            self.tasto(c, codice="Key" + c.upper() if c.isalpha() else c, testo=c,
                       codice_virtuale=ord(c.upper()) if c.isalnum() else 0)

    def schermata(self, percorso, intera=False):
        parametri = {"format": "png"}
        if intera:
            m = self.comando("Page.getLayoutMetrics")["cssContentSize"]
            parametri.update({"captureBeyondViewport": True,
                              "clip": {"x": 0, "y": 0, "width": m["width"],
                                       "height": m["height"], "scale": 1}})
        r = self.comando("Page.captureScreenshot", parametri)
        with open(percorso, "wb") as f:
            f.write(base64.b64decode(r["data"]))
