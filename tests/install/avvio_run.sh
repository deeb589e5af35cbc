#!/usr/bin/env bash
# run.sh installs and builds only the editor before starting it, and hands it its arguments;
# test.sh's preparation installs and builds everything; both configure again after a failed
# configure. Runs copies of the two scripts against stand-ins for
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
    # Every package is installed unless MANCANO=1; the asked names are written down, and so
    # is what apt-get is asked to install.
    cat >"$d/finti/dpkg-query" <<'FINE'
#!/bin/sh
for a; do :; done
echo "$a" >>"$REGISTRO_DPKG"
[ "${MANCANO:-0}" = 1 ] || printf 'install ok installed'
FINE
    cat >"$d/finti/apt-get" <<'FINE'
#!/bin/sh
echo "$*" >>"$REGISTRO_APT"
FINE
    cp "$d/finti/apt-get" "$d/finti/sudo"
    # cmake writes down how it was called; a configure writes the options it was given into
    # the cache and the build file, unless CONFIGURA_FALLISCE=1 (then the cache alone, as a
    # real failed configure leaves it).
    cat >"$d/finti/cmake" <<'FINE'
#!/bin/sh
echo "$*" >>"$REGISTRO_CMAKE"
case "$1" in
-S)
    mkdir -p build
    for a; do
        case "$a" in
        -DVENDRISA_*)
            chiave=${a#-D}
            chiave=${chiave%%=*}
            [ -f build/CMakeCache.txt ] && sed -i "/^$chiave:/d" build/CMakeCache.txt
            echo "${a#-D}" | sed 's/=/:BOOL=/' >>build/CMakeCache.txt
            ;;
        esac
    done
    : >>build/CMakeCache.txt
    if [ "${CONFIGURA_FALLISCE:-0}" = 1 ]; then exit 1; fi
    : >build/build.ninja
    ;;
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
        REGISTRO_DPKG="$d/dpkg.log" REGISTRO_APT="$d/apt.log" "$@")
}
azzera() { : >"$1/cmake.log"; : >"$1/dpkg.log"; : >"$1/apt.log"; : >"$1/avvii.log"; }

# A fresh machine: no build folder yet.
d=$tmp/nuova
prepara_copia "$d"
esegui "$d" ./run.sh "la mia scheda.vd4" --version
grep -q '^-S \. -B build ' "$d/cmake.log" || errore "run.sh non configura build/"
grep -q '^-S .*-DVENDRISA_TESTS=OFF' "$d/cmake.log" ||
    errore "run.sh configura anche i test, i cui pacchetti non ha installato: $(cat "$d/cmake.log")"
costruzione=$(grep -- '--build' "$d/cmake.log" || true)
[ "$(wc -l <<<"$costruzione")" = 1 ] || errore "run.sh compila più volte: $costruzione"
grep -Eq -- '--build build -j [0-9]+ --target vendrisa$' <<<"$costruzione" ||
    errore "run.sh non compila il solo editor: $costruzione"
[ "$(cat "$d/avvii.log")" = "vendrisa la mia scheda.vd4 --version" ] ||
    errore "l'editor non riceve gli argomenti: $(cat "$d/avvii.log")"

# A second run configures nothing: the folder is complete.
azzera "$d"
esegui "$d" ./run.sh
if grep -q '^-S' "$d/cmake.log"; then errore "run.sh riconfigura una cartella completa"; fi

# test.sh's preparation: no target, so everything is built, with the tests turned on in the
# folder that run.sh configured without them.
azzera "$d"
esegui "$d" ./scripts/prepara.sh
grep -q '^-S .*-DVENDRISA_TESTS=ON' "$d/cmake.log" ||
    errore "prepara.sh non accende i test in build/: $(cat "$d/cmake.log")"
grep -Eq -- '--build build -j [0-9]+$' "$d/cmake.log" ||
    errore "prepara.sh senza argomenti non compila tutto: $(cat "$d/cmake.log")"
# ...and once they are on, nothing more to configure.
azzera "$d"
esegui "$d" ./scripts/prepara.sh
if grep -q '^-S' "$d/cmake.log"; then errore "prepara.sh riconfigura una cartella completa"; fi

# Packages: run.sh asks for and installs the editor's alone; test.sh's preparation for the
# fuzzing, format and test tools too, by names without a version.
d=$tmp/pacchetti
prepara_copia "$d"
esegui "$d" env MANCANO=1 ./run.sh
for p in qt6-base-dev libxlsxwriter-dev libminizip-dev hunspell-it; do
    grep -qx "$p" "$d/dpkg.log" || errore "run.sh non chiede $p"
    grep -q "install .* $p\( \|$\)" "$d/apt.log" || errore "run.sh non installa $p: $(cat "$d/apt.log")"
done
for p in clang libgtest-dev chromium xvfb; do
    if grep -qx "$p" "$d/dpkg.log"; then errore "run.sh chiede anche $p, che serve ai soli test"; fi
done
azzera "$d"
esegui "$d" env MANCANO=1 ./scripts/prepara.sh
for p in qt6-base-dev clang libclang-rt-dev clang-format libgtest-dev acl attr xvfb; do
    grep -q "install .* $p\( \|$\)" "$d/apt.log" || errore "prepara.sh non installa $p: $(cat "$d/apt.log")"
done
if grep -E -- '-[0-9]+(-dev)?( |$)' "$d/apt.log" | grep -E '(clang|clang-format|libclang-rt)-[0-9]' >/dev/null; then
    errore "prepara.sh chiede una versione fissa, che un'altra release non ha: $(cat "$d/apt.log")"
fi

# A configure that failed (a package missing, say) leaves a cache and no build.ninja: the
# next run configures again, instead of stopping at ninja.
d=$tmp/fallita
prepara_copia "$d"
if esegui "$d" env CONFIGURA_FALLISCE=1 ./run.sh 2>/dev/null; then
    errore "run.sh riuscito con la configurazione fallita"
fi
[ -f "$d/build/CMakeCache.txt" ] && [ ! -f "$d/build/build.ninja" ] ||
    errore "il finto cmake non ha lasciato la cartella a metà"
azzera "$d"
esegui "$d" ./run.sh
grep -q '^-S \. -B build ' "$d/cmake.log" ||
    errore "dopo una configurazione fallita run.sh non configura di nuovo: $(cat "$d/cmake.log")"
azzera "$d"
rm -f "$d/build/build.ninja"
esegui "$d" ./scripts/prepara.sh
grep -q '^-S \. -B build ' "$d/cmake.log" ||
    errore "dopo una configurazione fallita prepara.sh non configura di nuovo: $(cat "$d/cmake.log")"

# A build configured without the editor: vd4 alone, and its help.
d=$tmp/senza_editor
prepara_copia "$d"
echo 'VENDRISA_GUI:BOOL=OFF' >"$d/build/CMakeCache.txt"
: >"$d/build/build.ninja"
esegui "$d" ./run.sh
grep -Eq -- '--build build -j [0-9]+ --target vd4$' "$d/cmake.log" ||
    errore "senza editor run.sh non compila vd4: $(cat "$d/cmake.log")"
[ "$(cat "$d/avvii.log")" = "vd4 --help" ] || errore "senza editor: $(cat "$d/avvii.log")"

exit $fallito
