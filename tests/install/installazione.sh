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
# The launcher starts the editor with no file argument. The editor cannot open a file it is
# given, so neither the launcher nor the metainfo claims the card type: a double click on a card
# must not bring up an empty editor.
grep -qx 'Exec=vendrisa' "$u/share/applications/$id.desktop" || manca "Exec=vendrisa"
if grep -q '^MimeType=' "$u/share/applications/$id.desktop"; then
    echo "DI TROPPO: MimeType nel lanciatore"
    fallito=1
fi
if grep -q '<mediatype>' "$u/share/metainfo/$id.metainfo.xml"; then
    echo "DI TROPPO: mediatype nel metainfo"
    fallito=1
fi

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

exit $fallito
