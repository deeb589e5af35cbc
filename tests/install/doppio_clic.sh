#!/usr/bin/env bash
# A per-user install (cmake --install --prefix ~/.local, no DESTDIR) brings the MIME and launcher
# caches up to date by itself; then xdg-open on a card, as a file manager's double click does,
# starts the editor with the card's path, both on a bare window manager (xdg-open's generic
# path, which tells the type through File::MimeInfo) and on GNOME (through gio). The editor is a
# stand-in that writes down its arguments, so no window opens.
# Usage: doppio_clic.sh BUILD_DIR
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fallito=0
errore() { echo "ERRORE: $1"; fallito=1; }

casa=$tmp/casa
prefisso=$casa/.local
mkdir -p "$casa/.config" "$casa/.cache" "$casa/.local/state" "$tmp/run" "$tmp/vuota"
chmod 700 "$tmp/run"
env -u DESTDIR cmake --install "$build" --prefix "$prefisso" >"$tmp/install.log"
d=$prefisso/share
[ -f "$d/mime/mime.cache" ] || errore "l'installazione non ha eseguito update-mime-database"
[ -f "$d/mime/application/x-vendrisa-scheda.xml" ] || errore "tipo della scheda non compilato"
grep -q '^application/x-vendrisa-scheda=.*it\.scuola\.Vendrisa\.desktop' \
    "$d/applications/mimeinfo.cache" 2>/dev/null ||
    errore "l'installazione non ha eseguito update-desktop-database"

# The editor's stand-in, where the launcher's Exec finds it.
registro=$tmp/avvii.log
mkdir -p "$prefisso/bin"
cat >"$prefisso/bin/vendrisa" <<FINE
#!/bin/sh
printf '%s\n' "\$#" "\$@" >>"$registro"
FINE
chmod +x "$prefisso/bin/vendrisa"

scheda="$tmp/cartella con spazi/la mia scheda.vd4"
mkdir -p "$(dirname "$scheda")"
printf 'Compilato con \r\n' >"$scheda"

apri() { # DESKTOP
    : >"$registro"
    (cd "$tmp/vuota" && env -i PATH="$prefisso/bin:/usr/bin:/bin" HOME="$casa" \
        XDG_DATA_HOME="$d" XDG_DATA_DIRS=/usr/share XDG_CONFIG_HOME="$casa/.config" \
        XDG_CONFIG_DIRS="$tmp/vuota" XDG_CACHE_HOME="$casa/.cache" \
        XDG_STATE_HOME="$casa/.local/state" XDG_RUNTIME_DIR="$tmp/run" \
        XDG_CURRENT_DESKTOP="$1" DISPLAY=:0 DBUS_SESSION_BUS_ADDRESS="unix:path=$tmp/nessun-bus" \
        timeout 30 xdg-open "$scheda") >"$tmp/xdg-open.log" 2>&1 || true
    # gio starts the program and returns: wait for it to have written.
    for _ in $(seq 100); do
        [ -s "$registro" ] && break
        sleep 0.1
    done
}

casi=()
if command -v xdg-open >/dev/null; then
    if command -v mimetype >/dev/null; then
        casi+=(X-Generic)
    else
        echo "SALTATO il caso X-Generic: manca mimetype (pacchetto libfile-mimeinfo-perl)"
    fi
    if command -v gio >/dev/null; then
        casi+=(GNOME)
    else
        echo "SALTATO il caso GNOME: manca gio (pacchetto libglib2.0-bin)"
    fi
else
    echo "SALTATO: manca xdg-open (pacchetto xdg-utils)"
fi
for desktop in "${casi[@]}"; do
    apri "$desktop"
    atteso=$(printf '%s\n' 1 "$scheda")
    if [ "$(cat "$registro")" != "$atteso" ]; then
        errore "$desktop: xdg-open non ha avviato l'editor con la scheda"
        echo "--- argomenti ricevuti:"; cat "$registro"
        echo "--- xdg-open:"; cat "$tmp/xdg-open.log"
    fi
done
[ ${#casi[@]} -gt 0 ] || echo "SALTATO: nessun caso eseguibile"
exit $fallito
