#!/usr/bin/env bash
# Builds Vendrisa for 64-bit Windows on Debian 12, from Debian's packages and sources alone:
# installs the MinGW-w64 tool chain, Wine and NSIS, fetches the sources of Qt, Hunspell and
# libxlsxwriter with apt-get source, cross-builds them once under build/windows (a second run
# finds them there), cross-builds vd4.exe and vendrisa.exe, makes the zip and the installer and
# tries the programs under Wine.
# Usage: scripts/windows.sh                  the programs, the zip, the installer, the Wine trial
#        scripts/windows.sh --prova-pacchetto the same road with a hello-world of the tool chain's
#                                             in place of the programs: the package's files and
#                                             the installer checked on their own (named "-prova")
# Everything lands in build/windows: apt (the deb-src list and its indexes), src (the Debian
# sources), qt and prefix (the cross-built libraries), progetto (the project's build folder),
# pacchetto (the folder the zip and the installer are made of), wine (the Wine prefix).
set -euo pipefail
cd "$(dirname "$0")/.."
RADICE=$PWD
W=$RADICE/build/windows
JOBS=${VENDRISA_JOBS:-$(nproc)}
MINGW=x86_64-w64-mingw32
TOOLCHAIN=$RADICE/cmake/mingw-w64.cmake
QT_VERSIONE=6.4.2

PACCHETTI=(
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    mingw-w64-x86-64-dev libz-mingw-w64-dev
    cmake ninja-build pkg-config dpkg-dev debian-archive-keyring
    qt6-base-dev qt6-base-dev-tools
    wine wine64 nsis zip xvfb xauth fonts-liberation2 hunspell-it python3
)

PROVA=0
case "${1:-}" in
--prova-pacchetto) PROVA=1 ;;
"") ;;
*) echo "Uso: $0 [--prova-pacchetto]" >&2; exit 2 ;;
esac

passo() { printf '\n== %s\n' "$*"; }
secondi() { date +%s; }
INIZIO=$(secondi)

# --- Packages -------------------------------------------------------------------------------
mancanti=()
for p in "${PACCHETTI[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        mancanti+=("$p")
    fi
done
if [ ${#mancanti[@]} -gt 0 ]; then
    passo "Installo i pacchetti mancanti: ${mancanti[*]}"
    SUDO=
    [ "$(id -u)" -ne 0 ] && SUDO=sudo
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${mancanti[@]}"
fi

# --- Sources: a deb-src list of our own, the system's apt configuration untouched ------------
APT=$W/apt
mkdir -p "$APT/lists/partial" "$APT/cache/archives/partial" "$W/src"
cat >"$APT/sources.list" <<EOF
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm-updates main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian-security bookworm-security main
EOF
APT_OPZIONI=(
    -o "Dir::Etc::SourceList=$APT/sources.list" -o "Dir::Etc::SourceParts=-"
    -o "Dir::State::Lists=$APT/lists" -o "Dir::Cache=$APT/cache"
    -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache="
)
sorgente() { # sorgente PACCHETTO: the unpacked Debian source's folder, fetched once
    local cartella
    cartella=$(find "$W/src" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | head -n 1)
    if [ -z "$cartella" ]; then
        if [ ! -e "$APT/lists/.aggiornate" ]; then
            apt-get "${APT_OPZIONI[@]}" update -qq >&2
            touch "$APT/lists/.aggiornate"
        fi
        # Indexes from an earlier run may name a version the archive no longer holds: once
        # more with fresh ones.
        if ! (cd "$W/src" && apt-get "${APT_OPZIONI[@]}" source -qq "$1" >&2); then
            apt-get "${APT_OPZIONI[@]}" update -qq >&2
            (cd "$W/src" && apt-get "${APT_OPZIONI[@]}" source -qq "$1" >&2)
        fi
        cartella=$(find "$W/src" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | head -n 1)
    fi
    [ -n "$cartella" ] || { echo "Sorgente di $1 non trovata" >&2; exit 1; }
    printf '%s\n' "$cartella"
}

# --- Qt for Windows, built once ----------------------------------------------------------------
# The host tools (moc, rcc, uic) are those of Debian's Linux Qt, which must be the same version.
QT=$W/qt
versione_host=$(dpkg-query -W -f='${Version}' qt6-base-dev)
case "$versione_host" in
"$QT_VERSIONE"+*|"$QT_VERSIONE"-*) ;;
*) echo "Il Qt di Linux è $versione_host, non $QT_VERSIONE: i suoi moc e rcc non servono" >&2; exit 1 ;;
esac
if [ ! -e "$QT/.fatto-$QT_VERSIONE" ]; then
    QT_SRC=$(sorgente qt6-base)
    passo "Qt $QT_VERSIONE per Windows da $QT_SRC"
    t0=$(secondi)
    # An interrupted build goes on where it stopped: ninja keeps track of what is done.
    # No OpenGL, and so no dynamic OpenGL either (the windows platform plugin does not compile
    # with dynamicgl on and opengl off). No tablet events: Debian's source lacks wintab.
    # Direct2D stays on: without it Qt6PrintSupport does not link in 6.4.2.
    rm -rf "$QT"
    cmake -S "$QT_SRC" -B "$W/qt-build" -G Ninja -Wno-dev \
        -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$QT" \
        -DQT_HOST_PATH=/usr \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DQT_QMAKE_TARGET_MKSPEC=win32-g++ \
        -DBUILD_SHARED_LIBS=ON \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
        -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF -DFEATURE_icu=OFF -DFEATURE_dbus=OFF \
        -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
        -DFEATURE_testlib=OFF \
        -DFEATURE_tabletevent=OFF \
        -DFEATURE_system_zlib=OFF
    cmake --build "$W/qt-build" -j "$JOBS"
    cmake --install "$W/qt-build"
    t1=$(secondi)
    echo "Qt per Windows: $((t1 - t0)) s, $(du -sm "$QT" | cut -f1) MB installati"
    touch "$QT/.fatto-$QT_VERSIONE"
    # Almost 1 GB of objects that the installed Qt no longer needs.
    rm -rf "$W/qt-build"
fi

# --- Hunspell and libxlsxwriter, static, into build/windows/prefix ----------------------------
# zlib is Debian's (libz-mingw-w64-dev), linked statically so that no zlib1.dll need travel.
PREFIX=$W/prefix
ZLIB_A=/usr/$MINGW/lib/libz.a
mkdir -p "$PREFIX"
if [ ! -e "$PREFIX/.fatto-hunspell" ]; then
    HUNSPELL_SRC=$(sorgente hunspell)
    passo "Hunspell per Windows da $HUNSPELL_SRC"
    rm -rf "$W/hunspell-build"
    mkdir -p "$W/hunspell-build"
    # Only the library: the command-line tools are not needed. HUNSPELL_STATIC, for the library
    # and whoever includes its headers, keeps __declspec(dllimport) out of a static library.
    (cd "$W/hunspell-build" &&
        "$HUNSPELL_SRC/configure" -q --host=$MINGW --prefix="$PREFIX" \
            CC=$MINGW-gcc-posix CXX=$MINGW-g++-posix CPPFLAGS=-DHUNSPELL_STATIC \
            --enable-static --disable-shared --disable-nls --without-ui --without-readline &&
        make -s -C src/hunspell -j "$JOBS" install &&
        install -D -m 644 hunspell.pc "$PREFIX/lib/pkgconfig/hunspell.pc")
    sed -i 's|^Cflags: |Cflags: -DHUNSPELL_STATIC |' "$PREFIX/lib/pkgconfig/hunspell.pc"
    touch "$PREFIX/.fatto-hunspell"
fi
if [ ! -e "$PREFIX/.fatto-xlsxwriter" ]; then
    XLSX_SRC=$(sorgente libxlsxwriter)
    passo "libxlsxwriter per Windows da $XLSX_SRC"
    rm -rf "$W/xlsxwriter-build"
    cmake -S "$XLSX_SRC" -B "$W/xlsxwriter-build" -G Ninja -Wno-dev \
        -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_INSTALL_LIBDIR=lib \
        -DBUILD_SHARED_LIBS=OFF -DZLIB_INCLUDE_DIR=/usr/$MINGW/include -DZLIB_LIBRARY="$ZLIB_A"
    cmake --build "$W/xlsxwriter-build" -j "$JOBS"
    cmake --install "$W/xlsxwriter-build"
    touch "$PREFIX/.fatto-xlsxwriter"
fi

# --- The programs -------------------------------------------------------------------------------
VERSIONE=$(sed -n 's/^project(Vendrisa4 VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
PROGETTO=$W/progetto
export VENDRISA_RADICI_WINDOWS="$QT:$PREFIX"
export PKG_CONFIG_LIBDIR=$PREFIX/lib/pkgconfig
unset PKG_CONFIG_PATH PKG_CONFIG_SYSROOT_DIR
# The program's icon: the PNG icons as they are, in an .ico file (PNG entries, which Windows
# reads since Vista).
ICONA=$W/vendrisa.ico
python3 - "$ICONA" resources/icone/vendrisa-48.png resources/icone/vendrisa-32.png <<'FINE'
import struct, sys
immagini = [open(f, "rb").read() for f in sys.argv[2:]]
testa = struct.pack("<HHH", 0, 1, len(immagini))
voci, dati = b"", b""
posto = len(testa) + 16 * len(immagini)
for png in immagini:
    assert png[:8] == b"\x89PNG\r\n\x1a\n", "non è un PNG"
    larghezza, altezza = struct.unpack(">II", png[16:24])
    voci += struct.pack("<BBBBHHII", larghezza % 256, altezza % 256, 0, 0, 1, 32,
                        len(png), posto + len(dati))
    dati += png
open(sys.argv[1], "wb").write(testa + voci + dati)
FINE
if [ "$PROVA" -eq 0 ]; then
    passo "Vendrisa $VERSIONE per Windows in $PROGETTO"
    cmake -S "$RADICE" -B "$PROGETTO" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_PREFIX_PATH="$QT" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DVENDRISA_TESTS=OFF -DVENDRISA_BENCH=OFF -DVENDRISA_FUZZ=OFF \
        -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DVENDRISA_ICONA_WINDOWS="$ICONA"
    if ! cmake --build "$PROGETTO" -j "$JOBS" -- -k 0; then
        echo "La compilazione per Windows non è riuscita: i primi errori sono sopra." >&2
        exit 1
    fi
    PROGRAMMI=("$PROGETTO/src/app/vendrisa.exe" "$PROGETTO/src/cli/vd4.exe")
    SUFFISSO=
else
    # A few lines of Qt in place of each program: the same DLLs and plugins travel, and under
    # Wine it says which platform started and whether the package's font is there.
    passo "Programma di prova con il Qt per Windows"
    mkdir -p "$W/prova"
    cat >"$W/prova/prova.cpp" <<'FINE'
#include <QApplication>
#include <QFontDatabase>
#include <QPrinter>
#include <QTextStream>
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QPrinter stampante;
    QTextStream out(stdout);
    out << "piattaforma " << QGuiApplication::platformName() << "\n";
    const bool liberation =
        QFontDatabase::families().contains(QStringLiteral("Liberation Sans"));
    out << "Liberation Sans " << (liberation ? "presente" : "assente") << "\n";
    return 0;
}
FINE
    inclusioni=()
    for m in "" Core Gui Widgets PrintSupport; do inclusioni+=("-I$QT/include/${m:+Qt$m}"); done
    $MINGW-g++-posix -std=c++17 -O2 -Wno-attributes "${inclusioni[@]}" \
        -o "$W/prova/vendrisa.exe" "$W/prova/prova.cpp" \
        -L"$QT/lib" -lQt6PrintSupport -lQt6Widgets -lQt6Gui -lQt6Core
    cp "$W/prova/vendrisa.exe" "$W/prova/vd4.exe"
    PROGRAMMI=("$W/prova/vendrisa.exe" "$W/prova/vd4.exe")
    SUFFISSO=-prova
fi

# --- The package's folder: the programs and every DLL they load -------------------------------
# windeployqt is not in Debian's Linux Qt: the DLLs come from objdump's import lists, looked up
# in the cross-built Qt, the compiler's runtime and the MinGW sysroot; a DLL found in none of
# them is the system's own (KERNEL32, USER32 …).
NOME=vendrisa-$VERSIONE-windows-x64$SUFFISSO
PACCHETTO=$W/pacchetto/Vendrisa4
passo "Cartella del pacchetto $PACCHETTO"
rm -rf "$W/pacchetto"
mkdir -p "$PACCHETTO"
CARTELLE_DLL=("$QT/bin" "$PREFIX/bin" "/usr/lib/gcc/$MINGW/12-posix" "/usr/$MINGW/lib")
dll_di() { # the DLLs a PE file imports, one a line
    $MINGW-objdump -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p'
}
copia_dipendenze() {
    local dll cartella trovata
    for dll in $(dll_di "$1"); do
        [ -e "$PACCHETTO/$dll" ] && continue
        trovata=
        for cartella in "${CARTELLE_DLL[@]}"; do
            if [ -e "$cartella/$dll" ]; then trovata=$cartella/$dll; break; fi
        done
        [ -n "$trovata" ] || continue
        cp "$trovata" "$PACCHETTO/$dll"
        copia_dipendenze "$PACCHETTO/$dll"
    done
}
for p in "${PROGRAMMI[@]}"; do
    cp "$p" "$PACCHETTO/"
    copia_dipendenze "$p"
done
# The platforms (windows for the editor, offscreen for vd4 pdf), which must be there, then the
# native style and the image formats where this Qt has them; each with what it loads in turn.
plugin() {
    mkdir -p "$PACCHETTO/$(dirname "$1")"
    cp "$QT/plugins/$1" "$PACCHETTO/$1"
    copia_dipendenze "$QT/plugins/$1"
}
plugin platforms/qwindows.dll
plugin platforms/qoffscreen.dll
for p in styles/qwindowsvistastyle.dll imageformats/qjpeg.dll imageformats/qgif.dll \
    imageformats/qico.dll; do
    if [ -e "$QT/plugins/$p" ]; then plugin "$p"; fi
done
# Qt's Italian strings (the standard buttons, the print dialog), where QLibraryInfo finds them
# beside the program.
if [ -e /usr/share/qt6/translations/qtbase_it.qm ]; then
    mkdir -p "$PACCHETTO/translations"
    cp /usr/share/qt6/translations/qtbase_it.qm "$PACCHETTO/translations/"
fi
# Without their debug sections: the compiler's libstdc++-6.dll alone carries 20 MB of them.
find "$PACCHETTO" -type f \( -name '*.exe' -o -name '*.dll' \) -exec $MINGW-strip --strip-debug {} +
# Liberation Sans stands in for Arial where Windows lacks it (Wine), and is the one face of the
# offscreen platform, which on Windows reads <program>/lib/fonts only.
mkdir -p "$PACCHETTO/lib/fonts"
cp /usr/share/fonts/truetype/liberation2/LiberationSans-*.ttf "$PACCHETTO/lib/fonts/"
# The Italian dictionary, in <program>/hunspell, one of the data folders Qt lists on Windows.
mkdir -p "$PACCHETTO/hunspell"
cp /usr/share/hunspell/it_IT.aff /usr/share/hunspell/it_IT.dic "$PACCHETTO/hunspell/"
# Whose work travels in the package, and under which licences.
mkdir -p "$PACCHETTO/licenze"
cp resources/debian/copyright "$PACCHETTO/licenze/vendrisa.txt"
for pacchetto in hunspell-it fonts-liberation2 libz-mingw-w64 libgcc-s1 mingw-w64-common; do
    if [ -e "/usr/share/doc/$pacchetto/copyright" ]; then
        cp "/usr/share/doc/$pacchetto/copyright" "$PACCHETTO/licenze/$pacchetto.txt"
    fi
done
for sorg in qt6-base hunspell libxlsxwriter; do
    cartella=$(find "$W/src" -mindepth 1 -maxdepth 1 -type d -name "$sorg-*" | head -n 1)
    [ -n "$cartella" ] && cp "$cartella/debian/copyright" "$PACCHETTO/licenze/$sorg.txt"
done

# --- The zip and the installer ------------------------------------------------------------------
passo "Zip e programma di installazione"
rm -f "$W/$NOME.zip" "$W/$NOME-installa.exe"
(cd "$W/pacchetto" && TZ=UTC find Vendrisa4 -exec touch -d "@$(git -C "$RADICE" log -1 --format=%ct 2>/dev/null || date +%s)" {} + &&
    find Vendrisa4 -type f | LC_ALL=C sort | zip -q -9 -X "$W/$NOME.zip" -@)
# The uninstaller removes what the installer put there, file by file, and then the folders that
# are left empty: nothing else the user may have put in the installation folder.
ELENCO=$W/pacchetto/elenco.nsh
: >"$ELENCO"
(cd "$PACCHETTO" && find . -type f | LC_ALL=C sort | sed 's|^\./||; s|/|\\|g') |
    while read -r f; do printf 'Delete "$INSTDIR\\%s"\n' "$f"; done >>"$ELENCO"
(cd "$PACCHETTO" && find . -mindepth 1 -type d | LC_ALL=C sort -r | sed 's|^\./||; s|/|\\|g') |
    while read -r d; do printf 'RMDir "$INSTDIR\\%s"\n' "$d"; done >>"$ELENCO"
makensis -V2 -INPUTCHARSET UTF8 \
    "-DVERSIONE=$VERSIONE" "-DORIGINE=$PACCHETTO" "-DELENCO=$ELENCO" "-DICONA=$ICONA" \
    "-DUSCITA=$W/$NOME-installa.exe" resources/windows/vendrisa.nsi
ls -l "$W/$NOME.zip" "$W/$NOME-installa.exe"

# --- Under Wine -------------------------------------------------------------------------------
# wine64 straight from /usr/lib/wine (the wrapper in /usr/bin wants 32-bit Wine too), a prefix of
# our own, a HOME and XDG folders that vanish afterwards, a time limit on every call.
passo "Prova con Wine"
WINE=/usr/lib/wine/wine64
export WINEPREFIX=$W/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
CASA=$(mktemp -d)
trap 'rm -rf "$CASA"' EXIT
export HOME=$CASA XDG_CONFIG_HOME=$CASA/.config XDG_DATA_HOME=$CASA/.local/share \
    XDG_CACHE_HOME=$CASA/.cache XDG_RUNTIME_DIR=$CASA/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
vino() { timeout --kill-after=10 "${VINO_TEMPO:-120}" "$WINE" "$@"; }
if [ ! -e "$WINEPREFIX/.pronto" ]; then
    VINO_TEMPO=300 vino wineboot --init
    timeout 60 /usr/lib/wine/wineserver -w || true
    touch "$WINEPREFIX/.pronto"
fi
esito=0
C=$WINEPREFIX/drive_c
DEST="$C/Program Files/Vendrisa 4"
vino "$W/$NOME-installa.exe" /S || esito=1
timeout 60 /usr/lib/wine/wineserver -w || true
for f in vendrisa.exe vd4.exe Disinstalla.exe lib/fonts/LiberationSans-Regular.ttf hunspell/it_IT.dic; do
    if [ -e "$DEST/$f" ]; then echo "installato: $f"; else echo "MANCA dopo l'installazione: $f"; esito=1; fi
done
if vino reg query 'HKCR\.vd4' /ve | tr -d '\r' | grep -q 'Vendrisa.Scheda'; then
    echo "associazione .vd4: Vendrisa.Scheda"
else
    echo "MANCA l'associazione .vd4"; esito=1
fi
if [ -e "$C/ProgramData/Microsoft/Windows/Start Menu/Programs/Vendrisa 4/Vendrisa 4.lnk" ]; then
    echo "voce nel menu Start: Vendrisa 4"
else
    echo "MANCA la voce nel menu Start"; esito=1
fi
if [ "$PROVA" -eq 1 ]; then
    # vd4 pdf's platform, which sees the package's fonts only; then the editor's, on Xvfb.
    uscita=$(vino "$DEST/vd4.exe" -platform offscreen | tr -d '\r') || esito=1
    echo "vd4.exe di prova: $uscita"
    [ "$uscita" = "$(printf 'piattaforma offscreen\nLiberation Sans presente')" ] || esito=1
    uscita=$(timeout 150 xvfb-run -a "$WINE" "$DEST/vendrisa.exe" 2>/dev/null | tr -d '\r') ||
        esito=1
    echo "vendrisa.exe di prova: $uscita"
    printf '%s\n' "$uscita" | grep -qx 'piattaforma windows' || esito=1
else
    aiuto=$(vino "$DEST/vd4.exe" --help | tr -d '\r') || esito=1
    printf '%s\n' "$aiuto" | sed -n '1,5p'
    printf '%s\n' "$aiuto" | grep -q '^Comandi:' || { echo "vd4.exe --help senza i comandi"; esito=1; }
fi
# The uninstaller copies itself aside and waits for nothing: wait for the prefix to settle.
vino "$DEST/Disinstalla.exe" /S || esito=1
timeout 60 /usr/lib/wine/wineserver -w || true
sleep 2
if [ -e "$DEST" ]; then
    echo "RESTA dopo la disinstallazione:"; find "$DEST" | head; esito=1
else
    echo "disinstallato: la cartella non c'è più"
fi
if vino reg query 'HKCR\.vd4' /ve >/dev/null 2>&1; then
    echo "RESTA l'associazione .vd4"; esito=1
fi

FINE_S=$(secondi)
passo "Fatto in $((FINE_S - INIZIO)) s: $W/$NOME.zip, $W/$NOME-installa.exe"
exit $esito
