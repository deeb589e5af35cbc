#!/usr/bin/env bash
# Builds the Debian package from the build tree into a temporary folder and checks its
# contents, the dependencies dpkg-shlibdeps found, that the programs carry no debug symbols,
# the changelog, and lintian's verdict (no error; warnings are printed).
# Usage: pacchetto.sh BUILD_DIR
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp" >"$tmp/cpack.log" 2>&1 || {
    cat "$tmp/cpack.log"
    exit 1
}
deb=$(find "$tmp" -maxdepth 1 -name '*.deb' | head -n1)
[ -n "$deb" ] || { echo "nessun .deb prodotto"; cat "$tmp/cpack.log"; exit 1; }

contenuto=$(dpkg-deb -c "$deb")
id=it.scuola.Vendrisa
fallito=0
for f in \
    ./usr/bin/vendrisa \
    ./usr/bin/vd4 \
    ./usr/share/applications/$id.desktop \
    ./usr/share/mime/packages/$id.xml \
    ./usr/share/metainfo/$id.metainfo.xml \
    ./usr/share/icons/hicolor/48x48/apps/$id.png \
    ./usr/share/icons/hicolor/scalable/apps/$id.svg \
    ./usr/share/man/man1/vendrisa.1.gz \
    ./usr/share/man/man1/vd4.1.gz \
    ./usr/share/doc/vendrisa/copyright \
    ./usr/share/doc/vendrisa/changelog.Debian.gz \
    ./usr/share/doc/vendrisa/guida.html; do
    grep -q " $f\$" <<<"$contenuto" || { echo "MANCA nel pacchetto: $f"; fallito=1; }
done

# dpkg-shlibdeps must have found the Qt libraries the binaries link.
dipendenze=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $dipendenze"
for lib in libqt6widgets6 libqt6gui6 libc6; do
    grep -q "$lib" <<<"$dipendenze" || { echo "MANCA la dipendenza $lib"; fallito=1; }
done
[ "$(dpkg-deb -f "$deb" Package)" = vendrisa ] || { echo "nome del pacchetto"; fallito=1; }
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || { echo "manca Maintainer"; fallito=1; }
descrizione=$(dpkg-deb -f "$deb" Description)
[ -n "$descrizione" ] || { echo "manca Description"; fallito=1; }

# Stripped: no debug sections left in the programs (they stay in the build tree).
dpkg-deb -x "$deb" "$tmp/radice"
for p in vendrisa vd4; do
    programma=$tmp/radice/usr/bin/$p
    if [ -n "$(objdump -h "$programma" | awk '$2 ~ /^\.debug_/ {print $2}')" ]; then
        echo "SIMBOLI DI DEBUG in usr/bin/$p"
        fallito=1
    fi
    file "$programma" | grep -q ', stripped' || { echo "non spogliato: usr/bin/$p"; fallito=1; }
done

# The description names every command of vd4, as its --help lists them, in lines dpkg shows
# whole.
comandi=$("$tmp/radice/usr/bin/vd4" --help | sed -n '/^Comandi:/,/^$/p' |
    sed -nE 's/^  ([a-z]+) .*/\1/p' | sort -u)
[ -n "$comandi" ] || { echo "comandi non letti da vd4 --help"; fallito=1; }
for c in $comandi; do
    grep -qw "$c" <<<"$descrizione" || { echo "la descrizione non cita vd4 $c"; fallito=1; }
done
if awk 'length > 80' <<<"$descrizione" | grep .; then
    echo "righe della descrizione oltre 80 caratteri"
    fallito=1
fi

# The changelog: Debian's format, this version, compressed without a name or time stamp.
changelog=$tmp/radice/usr/share/doc/vendrisa/changelog.Debian.gz
gzip -t "$changelog" || { echo "changelog.Debian.gz non è gzip"; fallito=1; }
gzip -cd "$changelog" >"$tmp/changelog"
versione=$(dpkg-deb -f "$deb" Version)
[ "$(dpkg-parsechangelog -l "$tmp/changelog" -S Version)" = "$versione" ] || {
    echo "la versione del changelog non è $versione"
    fallito=1
}
# A Debian revision: lintian wants changelog.Debian.gz, not the native package's changelog.gz.
[[ "$versione" == *-* ]] || { echo "versione senza revisione Debian: $versione"; fallito=1; }

if command -v lintian >/dev/null; then
    # Root is what CI runs as; lintian only warns about it.
    lintian --tag-display-limit 0 "$deb" >"$tmp/lintian.log" 2>&1 || true
    grep -v '^running with root privileges' "$tmp/lintian.log" || true
    if grep -q '^E: ' "$tmp/lintian.log"; then
        echo "lintian trova errori"
        fallito=1
    fi
else
    echo "NON VERIFICATO: lintian assente (pacchetto lintian)"
fi
exit $fallito
