#!/usr/bin/env bash
# vd4 --help and the manual pages: they work, and the manual names every command, option and
# exit code of vd4.
# Usage: manuali.sh VD4 CARTELLA_MAN
set -euo pipefail
vd4=$1
man_dir=$2
export LC_ALL=C.UTF-8 MANWIDTH=200 MANPAGER=cat
fallito=0

aiuto=$("$vd4" --help)
versione=$("$vd4" --version)
grep -q '^vd4 ' <<<"$versione" || { echo "--version: $versione"; fallito=1; }
set +e
"$vd4" >/dev/null 2>&1
senza=$?
set -e
[ "$senza" -eq 2 ] || { echo "vd4 senza argomenti: uscita $senza, attesa 2"; fallito=1; }

for pagina in vendrisa vd4; do
    testo=$(man -l -P cat "$man_dir/$pagina.1" 2>&1)
    for sezione in NOME SINTASSI DESCRIZIONE 'STATO DI USCITA' 'VEDERE ANCHE'; do
        grep -q "^$sezione" <<<"$testo" || { echo "$pagina(1): manca $sezione"; fallito=1; }
    done
    [ "$pagina" = vd4 ] && manuale_vd4=$testo
done

# Everything vd4 --help offers is in the manual page too.
for parola in check json csv make pdf -o --output -- -h --help --version; do
    grep -qe "$parola" <<<"$aiuto" || { echo "--help non cita $parola"; fallito=1; }
    grep -qe "$parola" <<<"$manuale_vd4" || { echo "vd4(1) non cita $parola"; fallito=1; }
done
stato=$(sed -n '/^STATO DI USCITA/,/^[A-Z]/p' <<<"$manuale_vd4")
for codice in 0 1 2; do
    grep -qE "^ +$codice( |$)" <<<"$stato" || { echo "vd4(1): manca l'uscita $codice"; fallito=1; }
done
exit $fallito
