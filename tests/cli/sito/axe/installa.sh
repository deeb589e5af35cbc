#!/bin/sh
# axe-core for the site's accessibility test, from the npm registry, at the version and with
# the hash that the committed package-lock.json records, into the build folder; never into
# the system or the source tree. Install scripts are not run.
# Without npm or without the registry it says so and ends well: the test that needs axe-core
# is then skipped, saying why. A package whose hash differs from the lock file's is an error.
# Usage: installa.sh SORGENTE DESTINAZIONE
set -u
sorgente=$1
destinazione=$2
mkdir -p "$destinazione" || exit 1
destinazione=$(cd "$destinazione" && pwd) || exit 1
fatto=$destinazione/installato.json
if [ -f "$destinazione/node_modules/axe-core/axe.min.js" ] &&
    cmp -s "$sorgente/package-lock.json" "$fatto"; then
    echo "axe-core già installato in $destinazione"
    exit 0
fi
rm -f "$fatto"
if ! command -v npm >/dev/null 2>&1; then
    echo "npm non trovato: axe-core non installato, la prova di accessibilità sarà saltata"
    exit 0
fi
cp "$sorgente/package.json" "$sorgente/package-lock.json" "$destinazione/" || exit 1
# npm reads no configuration of the user's, and keeps its cache in the build folder.
casa=$(mktemp -d) || exit 1
trap 'rm -rf "$casa"' EXIT
registro=$destinazione/npm.log
if (cd "$destinazione" && HOME=$casa XDG_CONFIG_HOME=$casa/config XDG_CACHE_HOME=$casa/cache \
    XDG_DATA_HOME=$casa/data XDG_STATE_HOME=$casa/state npm_config_cache="$destinazione/cache" \
    npm ci --ignore-scripts --no-audit --no-fund --fetch-retries=1 --fetch-timeout=30000) \
    >"$registro" 2>&1; then
    cp "$sorgente/package-lock.json" "$fatto"
    echo "axe-core installato in $destinazione"
    exit 0
fi
cat "$registro"
# Nothing half installed, nor an earlier version, is left for the test to take.
rm -rf "$destinazione/node_modules"
if grep -q EINTEGRITY "$registro"; then
    echo "axe-core scaricato non corrisponde all'hash di package-lock.json: non installato"
    exit 1
fi
echo "npm ci non è riuscito (registro npm non raggiungibile?): axe-core non installato," \
    "la prova di accessibilità sarà saltata"
exit 0
