#!/usr/bin/python3
"""Start-up time of the editor against a bare Qt Widgets program, under Xvfb.

Each run measures the time from starting the program to the moment its first top-level
window, the about box (or the bare program's dialog), is mapped by the X server, and the CPU
time the program's threads have used by then (from /proc, less disturbed by other work on the
machine than the wall-clock time). Runs of the two programs alternate, so that both meet the
same machine; medians are printed with their ratios.

Usage: bench/avvio.py EDITOR BARE [RUNS]
"""
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from Xlib import X, display as xdisplay

TITOLO = "Informazioni su..."


def avvia_xvfb():
    lettura, scrittura = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(scrittura), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
        pass_fds=(scrittura,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(scrittura)
    numero = b""
    while not numero.endswith(b"\n"):
        pezzo = os.read(lettura, 16)
        if not pezzo:
            raise SystemExit("Xvfb did not start")
        numero += pezzo
    os.close(lettura)
    return xvfb, ":" + numero.decode().strip()


def nome(finestra):
    try:
        valore = finestra.get_wm_name()
    except Exception:
        return None
    return valore.decode("latin-1") if isinstance(valore, bytes) else valore


def tempo_cpu(pid):
    """CPU time in seconds used so far by all threads of the process."""
    totale = 0
    try:
        for filo in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{filo}/schedstat") as f:
                totale += int(f.read().split()[0])
    except OSError:
        pass
    return totale / 1e9


def una_misura(comando, schermo, ambiente, scadenza=30.0):
    d = xdisplay.Display(schermo)
    radice = d.screen().root
    radice.change_attributes(event_mask=X.SubstructureNotifyMask | X.PropertyChangeMask)
    d.sync()
    inizio = time.monotonic()
    processo = subprocess.Popen(comando, env=ambiente, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
    try:
        while True:
            if time.monotonic() - inizio > scadenza:
                raise SystemExit(f"{comando[0]}: no window within {scadenza} s")
            if d.pending_events() == 0:
                time.sleep(0.0005)
                continue
            evento = d.next_event()
            if evento.type == X.MapNotify and nome(evento.window) == TITOLO:
                return time.monotonic() - inizio, tempo_cpu(processo.pid)
    finally:
        processo.send_signal(signal.SIGKILL)
        processo.wait()
        d.close()


def misure_alternate(misura, programmi, prove):
    """Runs misura(command, display, environment) for each program, alternating, under one
    Xvfb with HOME and the XDG folders in a temporary folder; one run of each first, to fill
    the file cache. Returns {name: [results]}."""
    casa = tempfile.mkdtemp(prefix="vendrisa-avvio-")
    xvfb, schermo = avvia_xvfb()
    misure = {chi: [] for chi in programmi}
    try:
        ambiente = {k: v for k, v in os.environ.items()
                    if k not in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "SESSION_MANAGER")}
        ambiente.update(DISPLAY=schermo, HOME=casa,
                        XDG_CONFIG_HOME=os.path.join(casa, "config"),
                        XDG_DATA_HOME=os.path.join(casa, "data"),
                        XDG_CACHE_HOME=os.path.join(casa, "cache"),
                        XDG_STATE_HOME=os.path.join(casa, "state"),
                        XDG_RUNTIME_DIR=os.path.join(casa, "runtime"))
        os.makedirs(ambiente["XDG_RUNTIME_DIR"], mode=0o700)
        for programma in programmi.values():
            misura([programma], schermo, ambiente)
        for _ in range(prove):
            for chi, programma in programmi.items():
                misure[chi].append(misura([programma], schermo, ambiente))
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(casa, ignore_errors=True)
    return misure


def programmi_e_prove(uso):
    """EDITOR BARE [RUNS] from the command line, or the usage text."""
    if len(sys.argv) < 3:
        raise SystemExit(uso)
    programmi = {"editor": os.path.abspath(sys.argv[1]), "nudo": os.path.abspath(sys.argv[2])}
    prove = int(sys.argv[3]) if len(sys.argv) > 3 else 7
    return programmi, prove


def main():
    misure = misure_alternate(una_misura, *programmi_e_prove(__doc__))
    tempi = {chi: [v[0] for v in valori] for chi, valori in misure.items()}
    cpu = {chi: [v[1] for v in valori] for chi, valori in misure.items()}
    me, mn = statistics.median(tempi["editor"]), statistics.median(tempi["nudo"])
    ce, cn = statistics.median(cpu["editor"]), statistics.median(cpu["nudo"])
    for chi, valori in tempi.items():
        print(f"{chi:6s} median {statistics.median(valori) * 1000:7.1f} ms  "
              f"min {min(valori) * 1000:7.1f}  max {max(valori) * 1000:7.1f}  ({len(valori)} runs)"
              f"  CPU median {statistics.median(cpu[chi]) * 1000:6.1f} ms")
    print(f"start-up ratio editor/bare: {me / mn:.2f}  (CPU time: {ce / cn:.2f})")


if __name__ == "__main__":
    main()
