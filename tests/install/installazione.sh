#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and checks the desktop files where they land.
# Usage: installazione.sh BUILD_DIR [--binari]   (--binari: vendrisa and vd4 must be there)
set -euo pipefail
build=$1
binari=${2:-}
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT

DESTDIR=$dest cmake --install "$build" --prefix /usr >/dev/null
u=$dest/usr
id=it.scuola.Vendrisa
fallito=0
manca() { echo "MANCA: $1"; fallito=1; }

attesi=(
    "share/applications/$id.desktop"
    "share/mime/packages/$id.xml"
    "share/metainfo/$id.metainfo.xml"
    "share/icons/hicolor/48x48/apps/$id.png"
    "share/icons/hicolor/32x32/apps/$id.png"
    "share/icons/hicolor/scalable/apps/$id.svg"
    "share/man/man1/vendrisa.1.gz"
    "share/man/man1/vd4.1.gz"
    "share/doc/vendrisa/copyright"
    "share/doc/vendrisa/changelog.Debian.gz"
    "share/doc/vendrisa/guida.html"
)
[ "$binari" = --binari ] && attesi+=("bin/vendrisa" "bin/vd4")
for f in "${attesi[@]}"; do
    [ -f "$u/$f" ] || manca "$f"
done
if [ "$binari" = --binari ]; then
    [ -x "$u/bin/vendrisa" ] || manca "bin/vendrisa eseguibile"
    [ -x "$u/bin/vd4" ] || manca "bin/vd4 eseguibile"
fi

# The launcher and the metainfo, as the desktop's own tools read them.
desktop-file-validate "$u/share/applications/$id.desktop"
appstreamcli validate --no-net "$u/share/metainfo/$id.metainfo.xml"
# The launcher opens the card it is given (%f: one local path), and the launcher, the metainfo
# and the MIME file name the same card type, so that a double click on a card starts the editor.
tipo=application/x-vendrisa-scheda
grep -qx 'Exec=vendrisa %f' "$u/share/applications/$id.desktop" || manca "Exec=vendrisa %f"
grep -qx "MimeType=$tipo;" "$u/share/applications/$id.desktop" || manca "MimeType=$tipo;"
grep -q "<mediatype>$tipo</mediatype>" "$u/share/metainfo/$id.metainfo.xml" ||
    manca "mediatype $tipo nel metainfo"
grep -q "<mime-type type=\"$tipo\">" "$u/share/mime/packages/$id.xml" || manca "tipo $tipo"
# A staged install (DESTDIR, as the package is built) leaves the caches to the system.
for cache in share/mime/mime.cache share/applications/mimeinfo.cache; do
    if [ -e "$u/$cache" ]; then
        echo "DI TROPPO: $cache in un'installazione con DESTDIR"
        fallito=1
    fi
done
[ -s "$u/share/doc/vendrisa/changelog.Debian.gz" ] || manca "changelog.Debian.gz"

# The MIME file compiles, and the database then knows *.vd4 and the card's first line.
if command -v update-mime-database >/dev/null; then
    mime=$dest/mime
    mkdir -p "$mime/packages"
    cp "$u/share/mime/packages/$id.xml" "$mime/packages/"
    update-mime-database "$mime"
    grep -q 'application/x-vendrisa-scheda:\*\.vd4' "$mime/globs2" || manca "glob *.vd4"
    grep -q 'Scheda di documentazione' "$mime/application/x-vendrisa-scheda.xml" ||
        manca "commento italiano"
    grep -aq 'Compilato con ' "$mime/magic" || manca "magic"
else
    echo "NON VERIFICATO: update-mime-database assente (pacchetto shared-mime-info)"
fi

# The icons have the sizes their folders promise.
file "$u/share/icons/hicolor/48x48/apps/$id.png" | grep -q '48 x 48' || manca "icona 48x48"
file "$u/share/icons/hicolor/32x32/apps/$id.png" | grep -q '32 x 32' || manca "icona 32x32"
if command -v xmllint >/dev/null; then
    xmllint --noout "$u/share/icons/hicolor/scalable/apps/$id.svg"
else
    echo "NON VERIFICATO: xmllint assente (pacchetto libxml2-utils)"
fi

# The guide: valid HTML5, its links inside the page lead to its sections, and it shows the
# organiser every command vd4 has.
guida=$u/share/doc/vendrisa/guida.html
if [ -f "$guida" ]; then
    if command -v tidy >/dev/null; then
        tidy -q -e --doctype html5 "$guida" || { echo "guida.html: tidy trova errori"; fallito=1; }
    else
        echo "NON VERIFICATO: tidy assente (pacchetto tidy)"
    fi
    for ancora in $(grep -o 'href="#[^"]*"' "$guida" | sed 's/^href="#//;s/"$//'); do
        grep -q "id=\"$ancora\"" "$guida" || manca "la sezione #$ancora della guida"
    done
    if grep -o 'href="[^"#][^"]*"' "$guida"; then
        echo "la guida rimanda fuori da sé"
        fallito=1
    fi
    if [ "$binari" = --binari ]; then
        for c in $("$u/bin/vd4" --help | sed -n '/^Comandi:/,/^$/p' |
            sed -nE 's/^  ([a-z]+) .*/\1/p' | sort -u); do
            grep -q "vd4 $c" "$guida" || manca "vd4 $c nella guida"
        done
    fi
fi

exit $fallito
