#!/usr/bin/env python3
"""Lighthouse on a phone over the catalogue site: N varied cards (bench/sito_schede.py) made
with vd4 make -d, the site written by vd4 sito, served from this machine with gzip as a web
server serves a static site, then Lighthouse's mobile run (a mid-range phone on a slow 4G
link, simulated) on the index and on a card page. Prints the performance and accessibility
scores (goals: at least 90 and 100), the timings behind the first, and any accessibility audit
that fails.

Lighthouse comes from the npm registry at the versions and hashes of bench/lighthouse/
package-lock.json, installed into BUILD_DIR/bench/lighthouse, install scripts not run.

Usage: bench/sito_lighthouse.py [BUILD_DIR] [N] [--senza-gzip] [OPTION...]
(default: build, 300). --senza-gzip serves the files as they are; the other options go to
Lighthouse (--throttling-method=devtools: a link slowed for real rather than simulated).
"""

import functools
import gzip
import http.server
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading

RADICE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
METRICHE = ("first-contentful-paint", "largest-contentful-paint", "total-blocking-time",
            "cumulative-layout-shift", "speed-index")


def installa_lighthouse(build):
    sorgente = os.path.join(RADICE, "bench", "lighthouse")
    dest = os.path.join(build, "bench", "lighthouse")
    cli = os.path.join(dest, "node_modules", "lighthouse", "cli", "index.js")
    fatto = os.path.join(dest, "installato.json")
    with open(os.path.join(sorgente, "package-lock.json"), "rb") as f:
        blocco = f.read()
    if os.path.isfile(cli) and os.path.isfile(fatto) and open(fatto, "rb").read() == blocco:
        return cli
    os.makedirs(dest, exist_ok=True)
    if os.path.exists(fatto):
        os.remove(fatto)
    for nome in ("package.json", "package-lock.json"):
        shutil.copy(os.path.join(sorgente, nome), dest)
    with tempfile.TemporaryDirectory() as casa:
        ambiente = dict(os.environ, HOME=casa, npm_config_cache=os.path.join(dest, "cache"))
        for v in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"):
            ambiente[v] = os.path.join(casa, v.lower())
        r = subprocess.run(["npm", "ci", "--ignore-scripts", "--no-audit", "--no-fund"],
                           cwd=dest, env=ambiente, timeout=600)
    if r.returncode != 0:
        sys.exit("npm ci di Lighthouse non è riuscito (registro npm non raggiungibile?)")
    with open(fatto, "wb") as f:
        f.write(blocco)
    return cli


class ConGzip(http.server.SimpleHTTPRequestHandler):
    """Static files, text compressed when the browser asks for it."""

    gzip = True

    def log_message(self, *argomenti):
        pass

    def send_head(self):
        percorso = self.translate_path(self.path)
        testo = percorso.endswith((".html", ".css", ".js", ".svg"))
        if (not self.gzip or not testo or "gzip" not in self.headers.get("Accept-Encoding", "")
                or not os.path.isfile(percorso)):
            return super().send_head()
        with open(percorso, "rb") as f:
            dati = gzip.compress(f.read(), 6)
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(percorso))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(dati)))
        self.end_headers()
        return io.BytesIO(dati)


def lighthouse(cli, chromium, url, uscita, opzioni):
    bandiere = ["--headless=new", "--disable-gpu", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync"]
    if os.geteuid() == 0:
        bandiere.append("--no-sandbox")
    r = subprocess.run(["node", cli, url, "--quiet", "--output=json", "--output-path=" + uscita,
                        "--only-categories=performance,accessibility",
                        "--chrome-path=" + chromium, "--chrome-flags=" + " ".join(bandiere)] + opzioni,
                       timeout=300)
    if r.returncode != 0:
        sys.exit("Lighthouse non è riuscito su " + url)
    with open(uscita, encoding="utf-8") as f:
        return json.load(f)


def main():
    posizionali = [a for a in sys.argv[1:] if not a.startswith("--")]
    opzioni = [a for a in sys.argv[1:] if a.startswith("--") and a != "--senza-gzip"]
    ConGzip.gzip = "--senza-gzip" not in sys.argv[1:]
    build = os.path.abspath(posizionali[0] if posizionali else os.path.join(RADICE, "build"))
    n = int(posizionali[1]) if len(posizionali) > 1 else 300
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    if not chromium or not shutil.which("node") or not shutil.which("npm"):
        sys.exit("servono chromium, node e npm")
    subprocess.run(["cmake", "--build", build, "--target", "vd4"], check=True,
                   stdout=subprocess.DEVNULL)
    vd4 = os.path.join(build, "src", "cli", "vd4")
    cli = installa_lighthouse(build)
    with tempfile.TemporaryDirectory(prefix="vd4-lighthouse-") as tmp:
        for v in ("HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                  "XDG_STATE_HOME", "XDG_RUNTIME_DIR"):
            os.environ[v] = os.path.join(tmp, v.lower())
            os.makedirs(os.environ[v], mode=0o700)
        righe = subprocess.run([sys.executable, os.path.join(RADICE, "bench", "sito_schede.py"),
                                str(n)], check=True, stdout=subprocess.PIPE).stdout
        carte = os.path.join(tmp, "schede")
        subprocess.run([vd4, "make", "-d", carte], input=righe, check=True,
                       stdout=subprocess.DEVNULL)
        sito = os.path.join(tmp, "sito")
        subprocess.run([vd4, "sito", "-o", sito, "--"] +
                       sorted(os.path.join(carte, f) for f in os.listdir(carte)), check=True)
        server = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(ConGzip, directory=sito))
        threading.Thread(target=server.serve_forever, daemon=True).start()
        base = "http://127.0.0.1:%d/" % server.server_address[1]
        peggiore = {"performance": 1.0, "accessibility": 1.0}
        try:
            for nome, pagina in (("indice", "index.html"), ("scheda", "schede/00001.html")):
                esito = lighthouse(cli, chromium, base + pagina,
                                   os.path.join(tmp, nome + ".json"), opzioni)
                punti = {k: v["score"] for k, v in esito["categories"].items()}
                a = esito["audits"]
                print("%s di %d schede, Lighthouse %s mobile%s: prestazioni %d, accessibilità %d"
                      % (nome, n, esito["lighthouseVersion"],
                         "" if ConGzip.gzip else ", senza gzip",
                         round(punti["performance"] * 100), round(punti["accessibility"] * 100)))
                print("  " + ", ".join("%s %s" % (m, a[m].get("displayValue", "?"))
                                       for m in METRICHE))
                for rif in esito["categories"]["accessibility"]["auditRefs"]:
                    voce = a[rif["id"]]
                    if rif["weight"] > 0 and voce["score"] is not None and voce["score"] < 1:
                        print("  accessibilità: %s non superato: %s" % (rif["id"], voce["title"]))
                for k in peggiore:
                    peggiore[k] = min(peggiore[k], punti[k])
        finally:
            server.shutdown()
            server.server_close()
    ok = peggiore["performance"] >= 0.9 and peggiore["accessibility"] >= 1.0
    print("obiettivi (prestazioni >= 90, accessibilità 100): %s" %
          ("raggiunti" if ok else "non raggiunti"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
