#pragma once
// The editor's command line: an optional card to open, --help and --version answered on the
// terminal, the platform chosen on a Wayland desktop, and a plain message instead of Qt's abort
// when no screen can be opened.
//
// Qt takes its own options (-platform, -style, ...) out of the arguments while the application
// object is built, so the line is read in two steps: before it, for what must work without a
// screen; after it, for what is left.

#include <QString>
#include <QStringList>

#include <optional>

namespace vendrisa
{

// Exit codes of the editor when it does not start.
inline constexpr int UscitaNessunoSchermo = 1;
inline constexpr int UscitaArgomentiErrati = 2;

// What the command line asks for: either end at once (a text for the terminal and an exit code)
// or start, perhaps with a card to open.
struct RigaComando {
    std::optional<int> uscita; // set: end with this code, without a window
    QString testo;             // what to write: on standard output when uscita is 0, else on stderr
    QString scheda;            // the card to open once the main window shows; absolute path
};

// Before the application object: answers --help and --version, rejects an unknown long option,
// and ends when no platform can be reached at all (no DISPLAY nor WAYLAND_DISPLAY, no
// QT_QPA_PLATFORM and no -platform option). The environment is passed for the tests' sake.
RigaComando LeggiPrimaDiQt(const QStringList& argomenti, const QStringList& ambiente);
// After the application object: the arguments Qt left. At most one card, no option.
RigaComando LeggiDopoQt(const QStringList& argomenti);

// The two steps as main() runs them: each writes its text on the terminal; a returned code means
// the program ends with it. Between the two, a fatal error of Qt while it opens the screen (a
// display that is set but cannot be reached) also ends the program with UscitaNessunoSchermo
// and an Italian message instead of an abort.
std::optional<int> RigaComandoPrimaDiQt(int argc, char** argv);
std::optional<int> RigaComandoDopoQt(const QStringList& argomenti, QString& scheda);

// The platform the editor asks Qt for when the user named none (no QT_QPA_PLATFORM, no -platform):
// on a Wayland desktop X11 through XWayland first, where the placing of windows, their remembered
// place and the keyboard in every dialog work as on an X11 desktop, and Qt's own Wayland
// platform only when XWayland is missing or fails; empty (Qt's own choice) elsewhere.
QString PiattaformaPreferita(const QStringList& argomenti, const QStringList& ambiente);

// What the desktop offers, as far as the program can see, when no screen could be opened.
struct DesktopGrafico {
    bool wayland = false;            // WAYLAND_DISPLAY is set
    bool xwayland = false;           // DISPLAY is set: an X server (XWayland) runs in the session
    bool xwaylandInstallato = false; // the Xwayland program is installed
    bool pluginWayland = false;      // Qt's Wayland platform (qt6-wayland) is installed
};
// The message then: on a Wayland desktop with neither XWayland nor Qt's Wayland platform it
// names the package to install; otherwise it says that the editor needs a graphical session.
QString TestoSchermoIrraggiungibile(const DesktopGrafico& desktop);

// The texts, for the manual page and the tests.
QString TestoAiutoRigaComando();
QString TestoVersione();

} // namespace vendrisa
