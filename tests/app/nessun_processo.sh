#!/usr/bin/env bash
# The editor starts no other program and hands nothing to the desktop to open: none of the calls
# that would do so is among the symbols the executable takes from its libraries.
# Usage: nessun_processo.sh VENDRISA
set -euo pipefail
programma=$1
simboli=$(nm -D --undefined-only "$programma" | c++filt)
[ -n "$simboli" ] || { echo "nessun simbolo letto da $programma"; exit 1; }
# A QDialog::exec() or QApplication::exec() is a modal loop, not a process.
vietati=$(grep -E ' (system|popen|fork|vfork|clone|execl|execlp|execle|execv|execve|execvp|execvpe|fexecve|posix_spawn|posix_spawnp)(@|$)| QProcess::| QDesktopServices::' <<<"$simboli" || true)
if [ -n "$vietati" ]; then
    echo "vendrisa importa chiamate che avviano programmi o aprono URL:"
    echo "$vietati"
    exit 1
fi
# The check reads what it should: Qt's symbols are there.
grep -q 'QApplication::exec()' <<<"$simboli" || { echo "simboli di Qt non trovati"; exit 1; }
