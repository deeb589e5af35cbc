#!/usr/bin/env python3
"""Every program the tests and test.sh call comes from a package that scripts/prepara.sh
installs, or from one that every Debian system has, or is one that its tests skip with a
message when it is missing. A program installed on this machine by hand would otherwise pass
here and fail on a fresh machine.

The program names are found in the test sources as a reader would: in the string literals of
the C++ and Python tests, and in the code of the shell scripts and CMake files (comments left
out). Each word that names a program on this machine's PATH is looked up with dpkg.

Usage: comandi_dei_test.py SOURCE_DIR"""

import os
import re
import shutil
import subprocess
import sys

# Where the suite's programs are named: the tests, and the scripts test.sh runs.
CARTELLE = ("tests",)
SCRIPT = ("scripts/prepara.sh", "scripts/controlli-extra.sh", "scripts/fuzz.sh", "test.sh")
# Fixtures are data, not calls.
ESCLUSE = re.compile(r"/(data|corpus)(/|$)")

# Programs whose tests skip, saying so, where they are missing: no package list has them.
FACOLTATIVI = {
    "soffice": "tests/cli/xlsx: the workbook read back by LibreOffice, skipped without it",
    "libreoffice": "tests/cli/xlsx: as soffice",
    "gio": "tests/install/doppio_clic.sh: the GNOME opener, skipped without it",
    "wine": "tests/windows/wine.sh: the runner of the Windows cross-build's own suite "
            "(scripts/prova-card-windows.sh), not of this one; it says so where Wine is missing",
    "wine64": "tests/windows/wine.sh: as wine",
}

# Words of the sources that are also the names of programs on a Debian system, but that no
# test calls: they stand in messages, data, option values or vd4's own subcommands.
NON_COMANDI = {
    "make": "vd4's make command",
    "editor": "the name of a build target and of the editor's own layer",
    "red": "a colour",
    "node": "an accessible object, in the desktop tests",
    "view": "a word in messages",
    "write": "a word in messages",
    "tc": "a field's value in a memo test",
    "top": "an edge of the screen",
    "col": "part of a column's name",
    "column": "a word in messages",
    "duplicates": "a word in messages",
    "which": "a word in messages",
    "git": "scripts/controlli-extra.sh lists the files through git only inside a clone",
    "bc": "a piece of a line in the bounded line reader's tests",
    "cancel": "a dialog's answer in the window's tests",
}

PERCORSO = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"

STRINGA_C = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
STRINGA_PY = re.compile(r'"((?:[^"\\\n]|\\.)*)"|\'((?:[^\'\\\n]|\\.)*)\'')
PAROLA = re.compile(r"(?<![\w./$-])([A-Za-z][\w.+-]*)")


def parole_del_file(percorso):
    try:
        with open(percorso, encoding="utf-8") as f:
            testo = f.read()
    except (UnicodeDecodeError, OSError):
        return []
    nome = os.path.basename(percorso)
    if nome.endswith((".cpp", ".h", ".c")):
        testo = re.sub(r"//[^\n]*", "", testo)
        pezzi = [m.group(1) for m in STRINGA_C.finditer(testo)]
    elif nome.endswith(".py"):
        testo = re.sub(r"(?m)^\s*#[^\n]*", "", testo)
        pezzi = [m.group(1) or m.group(2) or "" for m in STRINGA_PY.finditer(testo)]
    elif nome.endswith(".sh") or nome == "CMakeLists.txt" or nome.endswith(".cmake"):
        pezzi = [re.sub(r"(?m)(^|\s)#[^\n]*", "", testo)]
    else:
        return []
    return [m.group(1) for p in pezzi for m in PAROLA.finditer(p)]


def file_delle_prove(radice):
    for cartella in CARTELLE:
        for base, _, nomi in os.walk(os.path.join(radice, cartella)):
            if ESCLUSE.search(base):
                continue
            for n in nomi:
                yield os.path.join(base, n)
    for s in SCRIPT:
        p = os.path.join(radice, s)
        if os.path.isfile(p):
            yield p


def pacchetti_di(programmi):
    """The package that owns each program, by its path as found and as resolved (on a merged
    /usr, dpkg may know /bin/cat, not /usr/bin/cat): one question to dpkg for all."""
    candidati = {}
    for programma in programmi:
        percorsi = {programma, os.path.realpath(programma)}
        for c in list(percorsi):
            percorsi.add(c[len("/usr"):] if c.startswith("/usr/") else "/usr" + c)
        for c in percorsi:
            candidati.setdefault(c, set()).add(programma)
    r = subprocess.run(["dpkg-query", "-S", *sorted(candidati)], stdout=subprocess.PIPE,
                       stderr=subprocess.DEVNULL, text=True)
    pacchetti = {}
    for riga in r.stdout.splitlines():
        # "pkg1, pkg2: /path"; diversions are not owners.
        if riga.startswith("diversion") or ": " not in riga:
            continue
        nomi, percorso = riga.split(": ", 1)
        for programma in candidati.get(percorso.strip(), ()):
            pacchetti.setdefault(programma, nomi.split(",")[0].strip().split(":")[0])
    return pacchetti


def pacchetti_ammessi(radice):
    elenco = subprocess.run([os.path.join(radice, "scripts/prepara.sh"), "--elenco"],
                            stdout=subprocess.PIPE, check=True, text=True).stdout.split()
    # What the listed packages bring with them.
    r = subprocess.run(["apt-cache", "depends", "--recurse", "--installed", "--no-recommends",
                        "--no-suggests", "--no-conflicts", "--no-breaks", "--no-replaces",
                        "--no-enhances", *elenco], stdout=subprocess.PIPE,
                       stderr=subprocess.DEVNULL, text=True)
    dipendenze = {r.strip() for r in r.stdout.splitlines() if r and not r.startswith(" ")}
    return set(elenco), dipendenze


def di_base(pacchetto):
    """Whether every Debian system has it: essential, or of required priority (debootstrap's
    smallest system installs those)."""
    r = subprocess.run(["dpkg-query", "-W", "-f=${Essential} ${Priority}", pacchetto],
                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    return r.returncode == 0 and (r.stdout.startswith("yes") or r.stdout.endswith("required"))


def main():
    radice = os.path.abspath(sys.argv[1])
    if not shutil.which("dpkg-query") or not shutil.which("apt-cache"):
        print("SALTATO: non è un sistema Debian (mancano dpkg-query o apt-cache)")
        return 0
    dove = {}
    for f in file_delle_prove(radice):
        for p in parole_del_file(f):
            dove.setdefault(p, set()).add(os.path.relpath(f, radice))
    elenco, dipendenze = pacchetti_ammessi(radice)

    programmi = {}
    for parola in sorted(dove):
        if parola in NON_COMANDI or parola in FACOLTATIVI:
            continue
        programma = shutil.which(parola, path=PERCORSO)
        if programma:
            programmi[parola] = programma
    pacchetti = pacchetti_di(set(programmi.values()))
    problemi = []
    for parola, programma in programmi.items():
        pacchetto = pacchetti.get(programma)
        citato = ", ".join(sorted(dove[parola])[:3])
        if pacchetto is None:
            problemi.append("%s (%s): di nessun pacchetto, installato a mano; citato in %s" % (
                parola, programma, citato))
        elif pacchetto not in elenco and pacchetto not in dipendenze and not di_base(pacchetto):
            problemi.append("%s: del pacchetto %s, che scripts/prepara.sh non installa; "
                            "citato in %s" % (parola, pacchetto, citato))
    visti = len(programmi)
    print("%d programmi citati dalle prove, ognuno da un pacchetto installato da "
          "scripts/prepara.sh o presente in ogni sistema" % (visti - len(problemi)))
    for p in problemi:
        print("ERRORE: " + p)
    return 1 if problemi else 0


if __name__ == "__main__":
    sys.exit(main())
