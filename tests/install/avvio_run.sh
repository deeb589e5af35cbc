#!/usr/bin/env bash
# run.sh builds only the editor before starting it, and hands it its arguments; test.sh's
# preparation still builds everything. Runs copies of the two scripts against stand-ins for
# dpkg-query, cmake and the built programs, so that nothing is installed or compiled.
# Usage: avvio_run.sh SOURCE_DIR
set -euo pipefail
sorgente=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fallito=0
errore() { echo "ERRORE: $1"; fallito=1; }

prepara_copia() {
    local d=$1
    mkdir -p "$d/scripts" "$d/finti"
    cp "$sorgente/run.sh" "$d/"
    cp "$sorgente/scripts/prepara.sh" "$d/scripts/"
    # Every package is installed; cmake writes down how it was called.
    cat >"$d/finti/dpkg-query" <<'FINE'
#!/bin/sh
printf 'install ok installed'
FINE
    cat >"$d/finti/cmake" <<'FINE'
#!/bin/sh
echo "$*" >>"$REGISTRO_CMAKE"
case "$1" in
-S) mkdir -p build && : >build/CMakeCache.txt ;;
esac
FINE
    mkdir -p "$d/build/src/app" "$d/build/src/cli"
    for p in app/vendrisa cli/vd4; do
        printf '#!/bin/sh\necho "%s $*" >>"$REGISTRO_AVVII"\n' "$(basename $p)" >"$d/build/src/$p"
        chmod +x "$d/build/src/$p"
    done
    chmod +x "$d/finti/"*
}

esegui() {
    local d=$1
    shift
    (cd "$d" && PATH="$d/finti:$PATH" REGISTRO_CMAKE="$d/cmake.log" REGISTRO_AVVII="$d/avvii.log" \
        "$@")
}

# A fresh machine: no build folder yet.
d=$tmp/nuova
prepara_copia "$d"
esegui "$d" ./run.sh "la mia scheda.vd4" --version
grep -q '^-S \. -B build ' "$d/cmake.log" || errore "run.sh non configura build/"
costruzione=$(grep -- '--build' "$d/cmake.log" || true)
[ "$(wc -l <<<"$costruzione")" = 1 ] || errore "run.sh compila più volte: $costruzione"
grep -Eq -- '--build build -j [0-9]+ --target vendrisa$' <<<"$costruzione" ||
    errore "run.sh non compila il solo editor: $costruzione"
[ "$(cat "$d/avvii.log")" = "vendrisa la mia scheda.vd4 --version" ] ||
    errore "l'editor non riceve gli argomenti: $(cat "$d/avvii.log")"

# test.sh's preparation: no target, so everything is built.
: >"$d/cmake.log"
esegui "$d" ./scripts/prepara.sh
grep -Eq -- '--build build -j [0-9]+$' "$d/cmake.log" ||
    errore "prepara.sh senza argomenti non compila tutto: $(cat "$d/cmake.log")"

# A build configured without the editor: vd4 alone, and its help.
d=$tmp/senza_editor
prepara_copia "$d"
echo 'VENDRISA_GUI:BOOL=OFF' >"$d/build/CMakeCache.txt"
esegui "$d" ./run.sh
grep -Eq -- '--build build -j [0-9]+ --target vd4$' "$d/cmake.log" ||
    errore "senza editor run.sh non compila vd4: $(cat "$d/cmake.log")"
[ "$(cat "$d/avvii.log")" = "vd4 --help" ] || errore "senza editor: $(cat "$d/avvii.log")"

exit $fallito
