#!/bin/sh
# Runs a Windows test program under Wine: quiet, in the prefix the build chose, and never for
# longer than VENDRISA_WINE_TIMEOUT seconds (120 unless given). Without Wine it says so.
set -eu
: "${WINEPREFIX:?WINEPREFIX must name the Wine prefix}"
export WINEPREFIX
export WINEDEBUG=-all
wine=$(command -v wine64 || true)
[ -n "$wine" ] || wine=/usr/lib/wine/wine64
if [ ! -x "$wine" ]; then
    echo "wine64 mancante: le prove per Windows girano solo sotto Wine (pacchetto wine64)" >&2
    exit 1
fi
exec timeout -k 10 "${VENDRISA_WINE_TIMEOUT:-120}" "$wine" "$@"
