#!/usr/bin/python3
"""Start-up time to the about box's first drawing, editor against the bare Qt program.

bench/avvio.py stops at the map of the about box. A window is mapped before anything is drawn
in it, and the two programs do different amounts of work in between: the bare program lays
its dialog out (font metrics, so the font configuration is read) before showing it, while the
editor's about box has fixed geometry and reads its fonts only when it paints. This script
also waits for the first drawing in the mapped box, seen through the X DAMAGE extension, which
is when the user sees its contents. Runs alternate as in bench/avvio.py.

Usage: bench/avvio_disegno.py EDITOR BARE [RUNS]
"""
import os
import signal
import statistics
import subprocess
import sys
import time

from Xlib import X, display as xdisplay
from Xlib.ext import damage

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import avvio  # noqa: E402


def una_misura(comando, schermo, ambiente, scadenza=30.0):
    """(map, first drawing, CPU at the first drawing), in seconds from the start."""
    d = xdisplay.Display(schermo)
    d.damage_query_version()
    # Damage objects on windows that cannot have one (input-only) fail: nothing to report.
    d.set_error_handler(lambda *argomenti: None)
    radice = d.screen().root
    radice.change_attributes(event_mask=X.SubstructureNotifyMask)
    d.sync()
    inizio = time.monotonic()
    processo = subprocess.Popen(comando, env=ambiente, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
    mappa = None
    finestra = None
    try:
        while True:
            if time.monotonic() - inizio > scadenza:
                raise SystemExit(f"{comando[0]}: no drawing within {scadenza} s")
            if d.pending_events() == 0:
                time.sleep(0.0003)
                continue
            evento = d.next_event()
            if evento.type == X.CreateNotify:
                # Watched from its creation, so that no drawing can come before the watch.
                evento.window.damage_create(damage.DamageReportNonEmpty)
            elif evento.type == X.MapNotify and avvio.nome(evento.window) == avvio.TITOLO:
                mappa = time.monotonic() - inizio
                finestra = evento.window.id
            elif (finestra is not None and type(evento).__name__ == "DamageNotify"
                  and evento.drawable.id == finestra):
                return mappa, time.monotonic() - inizio, avvio.tempo_cpu(processo.pid)
    finally:
        processo.send_signal(signal.SIGKILL)
        processo.wait()
        d.close()


def main():
    misure = avvio.misure_alternate(una_misura, *avvio.programmi_e_prove(__doc__))
    disegno = {}
    for chi, valori in misure.items():
        mappa = statistics.median(v[0] for v in valori)
        disegno[chi] = statistics.median(v[1] for v in valori)
        cpu = statistics.median(v[2] for v in valori)
        print(f"{chi:6s} median map {mappa * 1000:6.1f} ms  first drawing {disegno[chi] * 1000:6.1f}"
              f" ms  CPU by then {cpu * 1000:6.1f} ms  ({len(valori)} runs)")
    print(f"ratio to the first drawing editor/bare: {disegno['editor'] / disegno['nudo']:.2f}")


if __name__ == "__main__":
    main()
