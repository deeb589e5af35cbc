#!/usr/bin/env bash
# Builds the Debian package from the build tree into a temporary folder and checks its
# contents and the dependencies dpkg-shlibdeps found.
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
    ./usr/share/doc/vendrisa/copyright; do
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
[ -n "$(dpkg-deb -f "$deb" Description)" ] || { echo "manca Description"; fallito=1; }
exit $fallito
