#!/usr/bin/env bash
# vd4 --help and the manual pages: they work, they render without a warning, vd4(1) names
# every command, option and exit code that vd4 --help gives, and vendrisa(1) every option of
# vendrisa --help and the files the editor keeps.
# Usage: manuali.sh VD4 CARTELLA_MAN [VENDRISA]
set -euo pipefail
vd4=$1
man_dir=$2
vendrisa=${3:-}
export LC_ALL=C.UTF-8 MANWIDTH=80 MANPAGER=cat
fallito=0

aiuto=$("$vd4" --help)
versione=$("$vd4" --version)
grep -q '^vd4 ' <<<"$versione" || { echo "--version: $versione"; fallito=1; }
set +e
"$vd4" >/dev/null 2>&1
senza=$?
set -e
[ "$senza" -eq 2 ] || { echo "vd4 senza argomenti: uscita $senza, attesa 2"; fallito=1; }

# The text of one section of a rendered page: from its heading to the next one.
sezione() { sed -n "/^$2\$/,/^[A-Z]/p" <<<"$1" | sed '1d;$d'; }

for pagina in vendrisa vd4; do
    # groff's warnings (a macro that does not exist, a line it cannot break at 80 columns...).
    avvisi=$(man --warnings -l "$man_dir/$pagina.1" 2>&1 >/dev/null)
    [ -z "$avvisi" ] || { echo "$pagina(1) dà avvisi:"; echo "$avvisi"; fallito=1; }
    testo=$(man -l -P cat "$man_dir/$pagina.1" 2>&1)
    titoli=(NOME SINTASSI DESCRIZIONE OPZIONI 'STATO DI USCITA' 'VEDERE ANCHE')
    [ "$pagina" = vendrisa ] && titoli+=(AMBIENTE FILE)
    for titolo in "${titoli[@]}"; do
        grep -q "^$titolo\$" <<<"$testo" || { echo "$pagina(1): manca $titolo"; fallito=1; }
    done
    [ "$pagina" = vd4 ] && manuale_vd4=$testo
    [ "$pagina" = vendrisa ] && manuale_vendrisa=$testo
done

# Every command of vd4 --help is in the synopsis, every option in OPZIONI.
comandi=$(sed -n '/^Comandi:/,/^$/p' <<<"$aiuto" | sed -nE 's/^  ([a-z]+) .*/\1/p' | sort -u)
opzioni=$(sed -n '/^Opzioni:/,/^$/p' <<<"$aiuto" | grep -oE '(^|[ ,])--?[a-z][a-z-]*|^  --( |$)' |
    tr -d ' ,' | sort -u)
[ "$(wc -w <<<"$comandi")" -ge 7 ] || { echo "comandi non letti da --help: $comandi"; fallito=1; }
[ "$(wc -w <<<"$opzioni")" -ge 10 ] || { echo "opzioni non lette da --help: $opzioni"; fallito=1; }
sintassi=$(sezione "$manuale_vd4" SINTASSI)
for c in $comandi; do
    grep -qE "^ +vd4 $c( |$)" <<<"$sintassi" || { echo "vd4(1): SINTASSI non ha $c"; fallito=1; }
    # A here-string, not a pipe: under pipefail, grep -q leaving early would fail the writer.
    grep -qE "^ {7}$c( |$)" <<<"$(sezione "$manuale_vd4" COMANDI)" ||
        { echo "vd4(1): COMANDI non descrive $c"; fallito=1; }
done
opzioni_man=$(sezione "$manuale_vd4" OPZIONI)
for o in $opzioni; do
    grep -qE "^ {7}(.*[ ,])?$o([ ,=]|$)" <<<"$opzioni_man" ||
        { echo "vd4(1): OPZIONI non descrive $o"; fallito=1; }
done
stato=$(sezione "$manuale_vd4" 'STATO DI USCITA')
for codice in 0 1 2; do
    grep -qE "^ +$codice( |$)" <<<"$stato" || { echo "vd4(1): manca l'uscita $codice"; fallito=1; }
done

if [ -n "$vendrisa" ]; then
    aiuto_editor=$("$vendrisa" --help)
    opzioni_editor=$(sed -n '/^Opzioni:/,/^$/p' <<<"$aiuto_editor" |
        grep -oE '(^|[ ,])--?[a-z][a-z-]*|^  --( |$)' | tr -d ' ,' | sort -u)
    [ -n "$opzioni_editor" ] || { echo "opzioni non lette da vendrisa --help"; fallito=1; }
    opzioni_man=$(sezione "$manuale_vendrisa" OPZIONI)
    for o in $opzioni_editor; do
        grep -qE "^ {7}(.*[ ,])?$o([ ,=]|$)" <<<"$opzioni_man" ||
            { echo "vendrisa(1): OPZIONI non descrive $o"; fallito=1; }
    done
fi
# The files the editor keeps, where it keeps them, and the variables that move them.
file_editor=$(sezione "$manuale_vendrisa" FILE)
for f in 'Vendrisa/vendrisa.conf' 'Vendrisa/vendrisa/dizionario-personale.txt' \
    'vendrisa/recupero-' 'XDG_CACHE_HOME/vendrisa' 'doc/vendrisa/guida.html'; do
    grep -qF "$f" <<<"$file_editor" || { echo "vendrisa(1): FILE non cita $f"; fallito=1; }
done
ambiente=$(sezione "$manuale_vendrisa" AMBIENTE)
for v in XDG_CONFIG_HOME XDG_DATA_HOME XDG_DATA_DIRS XDG_STATE_HOME XDG_CACHE_HOME HOME \
    QT_QPA_PLATFORM; do
    # A tag of the list: alone on its line, or before the text when it fits in the indent.
    grep -qE "^ {7}([A-Z_]+, )*$v(, [A-Z_, ]+)?( {2,}.*)?\$" <<<"$ambiente" ||
        { echo "vendrisa(1): AMBIENTE non cita $v"; fallito=1; }
done
if grep -qi 'file di configurazione' <<<"$manuale_vendrisa"; then
    echo "vendrisa(1) dice ancora di non leggere file di configurazione"
    fallito=1
fi
exit $fallito
