#include "riga_comando.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>
#include <utility>

#ifndef VENDRISA_VERSIONE
#define VENDRISA_VERSIONE "4.0.0"
#endif

namespace vendrisa
{

namespace
{

const QString Programma = QStringLiteral("vendrisa");

RigaComando fine(int codice, const QString& testo)
{
    RigaComando r;
    r.uscita = codice;
    r.testo = testo;
    return r;
}

RigaComando errato(const QString& perche)
{
    return fine(UscitaArgomentiErrati, Programma + QStringLiteral(": ") + perche +
                                           QStringLiteral("\nPer l'aiuto: vendrisa --help\n"));
}

bool impostata(const QStringList& ambiente, const QString& nome)
{
    const QString prefisso = nome + QLatin1Char('=');
    for (const QString& voce : ambiente)
        if (voce.startsWith(prefisso) && voce.size() > prefisso.size())
            return true;
    return false;
}

// -platform NAME or -platform=NAME, as Qt reads it.
bool chiedePiattaforma(const QStringList& argomenti)
{
    for (const QString& a : argomenti) {
        if (a == QLatin1String("--"))
            break;
        if (a == QLatin1String("-platform") || a.startsWith(QLatin1String("-platform=")))
            return true;
    }
    return false;
}

void scrivi(const RigaComando& r)
{
    const QByteArray testo = r.testo.toLocal8Bit();
    std::FILE* dove = *r.uscita == 0 ? stdout : stderr;
    std::fwrite(testo.constData(), 1, static_cast<size_t>(testo.size()), dove);
    std::fflush(dove);
}

QString testoSessioneGrafica()
{
    return QStringLiteral("L'editor va avviato dentro una sessione grafica; per lavorare sulle "
                          "schede dal terminale c'è vd4.\n");
}

// Whether Qt's Wayland platform is installed: where Qt looks for platform plugins.
bool pluginWaylandInstallato()
{
    QStringList cartelle;
    const QString propria = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    if (!propria.isEmpty())
        cartelle << propria;
    for (const QString& c : QCoreApplication::libraryPaths())
        cartelle << c + QStringLiteral("/platforms");
    for (const QString& c : cartelle)
        if (!QDir(c).entryList({QStringLiteral("libqwayland*")}, QDir::Files).isEmpty())
            return true;
    return false;
}

// Set when the editor itself chose the platform, to be taken away again once Qt has read it.
bool piattaformaScelta = false;

QtMessageHandler gestorePrecedente = nullptr;

// Qt ends with abort() after a fatal message: while the screen is being opened, such a message
// means there is no screen to open, which is the user's situation and not a crash.
void gestoreAvvio(QtMsgType tipo, const QMessageLogContext& contesto, const QString& messaggio)
{
    if (gestorePrecedente)
        gestorePrecedente(tipo, contesto, messaggio);
    if (tipo != QtFatalMsg)
        return;
    DesktopGrafico desktop;
    desktop.wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    desktop.xwayland = !qEnvironmentVariableIsEmpty("DISPLAY");
    if (desktop.wayland && !desktop.xwayland) {
        desktop.xwaylandInstallato =
            !QStandardPaths::findExecutable(QStringLiteral("Xwayland")).isEmpty();
        desktop.pluginWayland = pluginWaylandInstallato();
    }
    const QByteArray testo = TestoSchermoIrraggiungibile(desktop).toLocal8Bit();
    std::fwrite(testo.constData(), 1, static_cast<size_t>(testo.size()), stderr);
    std::fflush(stderr);
    std::_Exit(UscitaNessunoSchermo);
}

} // namespace

QString TestoSchermoIrraggiungibile(const DesktopGrafico& desktop)
{
    QString testo = Programma + QStringLiteral(": impossibile aprire lo schermo grafico.\n");
    // Inside a Wayland session with neither way in, the user needs a package, not a session.
    if (desktop.wayland && !desktop.xwayland && !desktop.pluginWayland) {
        if (desktop.xwaylandInstallato)
            return testo + QStringLiteral(
                               "Sul desktop Wayland l'editor si apre attraverso XWayland o con "
                               "il supporto Wayland di Qt: XWayland è installato ma non è attivo "
                               "in questa sessione (DISPLAY non è impostata) e manca il pacchetto "
                               "qt6-wayland. Va attivato XWayland nel compositore oppure "
                               "installato il pacchetto qt6-wayland.\n");
        return testo +
               QStringLiteral("Sul desktop Wayland l'editor si apre attraverso XWayland o con il "
                              "supporto Wayland di Qt, e qui mancano tutti e due: va installato il "
                              "pacchetto xwayland oppure il pacchetto qt6-wayland.\n");
    }
    return testo + testoSessioneGrafica();
}

QString PiattaformaPreferita(const QStringList& argomenti, const QStringList& ambiente)
{
    if (impostata(ambiente, QStringLiteral("QT_QPA_PLATFORM")) || chiedePiattaforma(argomenti) ||
        !impostata(ambiente, QStringLiteral("WAYLAND_DISPLAY")))
        return {};
    return impostata(ambiente, QStringLiteral("DISPLAY")) ? QStringLiteral("xcb;wayland")
                                                          : QStringLiteral("wayland");
}

QString TestoAiutoRigaComando()
{
    return QStringLiteral(
        "Uso: vendrisa [FILE.vd4]\n"
        "\n"
        "Editor schede di documentazione per rassegna (Vendrisa 4.0).\n"
        "Senza argomenti si apre con una scheda vuota; con FILE.vd4 apre quella scheda dopo la\n"
        "finestra delle informazioni, come farebbe \"Apri...\" nel menu File.\n"
        "\n"
        "Opzioni:\n"
        "  -h, --help     mostra questo aiuto ed esce\n"
        "      --version  mostra la versione ed esce\n"
        "  --             ciò che segue è il nome del file, anche se comincia con \"-\"\n"
        "\n"
        "Valgono anche le opzioni comuni ai programmi Qt, per esempio -platform. Su un desktop\n"
        "Wayland l'editor si apre attraverso XWayland, se c'è; con -platform wayland (o\n"
        "QT_QPA_PLATFORM=wayland) si apre come programma Wayland.\n"
        "\n"
        "Codice di uscita: 0; 1 se non c'è uno schermo grafico da aprire; 2 per un argomento\n"
        "sbagliato (un'opzione sconosciuta o più di un file).\n");
}

QString TestoVersione()
{
    return QStringLiteral("vendrisa " VENDRISA_VERSIONE "\n"
                          "VENDRISA 4.0 - Editor schede di documentazione per rassegna\n"
                          "Ver 2.0d 32b, 20/3/1999\n");
}

RigaComando LeggiPrimaDiQt(const QStringList& argomenti, const QStringList& ambiente)
{
    for (qsizetype i = 1; i < argomenti.size(); ++i) {
        const QString& a = argomenti[i];
        if (a == QLatin1String("--"))
            break;
        if (a == QLatin1String("--help") || a == QLatin1String("-h"))
            return fine(0, TestoAiutoRigaComando());
        if (a == QLatin1String("--version"))
            return fine(0, TestoVersione());
        // Qt's own options have one dash; two dashes are ours, and the two above are all.
        if (a.startsWith(QLatin1String("--")))
            return errato(QStringLiteral("opzione sconosciuta \"%1\"").arg(a));
    }
    if (!impostata(ambiente, QStringLiteral("DISPLAY")) &&
        !impostata(ambiente, QStringLiteral("WAYLAND_DISPLAY")) &&
        !impostata(ambiente, QStringLiteral("QT_QPA_PLATFORM")) && !chiedePiattaforma(argomenti))
        return fine(UscitaNessunoSchermo,
                    Programma +
                        QStringLiteral(": nessuno schermo grafico (DISPLAY e WAYLAND_DISPLAY "
                                       "non sono impostate).\n") +
                        testoSessioneGrafica());
    return {};
}

RigaComando LeggiDopoQt(const QStringList& argomenti)
{
    QStringList file;
    bool soloFile = false;
    for (qsizetype i = 1; i < argomenti.size(); ++i) {
        const QString& a = argomenti[i];
        if (!soloFile && a == QLatin1String("--")) {
            soloFile = true;
            continue;
        }
        if (!soloFile && a.startsWith(QLatin1Char('-')))
            return errato(QStringLiteral("opzione sconosciuta \"%1\"").arg(a));
        if (a.isEmpty())
            return errato(QStringLiteral("nome di file vuoto"));
        file << a;
    }
    if (file.size() > 1)
        return errato(
            QStringLiteral("si apre una scheda alla volta, ma i file sono %1").arg(file.size()));
    RigaComando r;
    // The full path, as the open dialog would give it.
    if (!file.isEmpty())
        r.scheda = QFileInfo(file.first()).absoluteFilePath();
    return r;
}

std::optional<int> RigaComandoPrimaDiQt(int argc, char** argv)
{
    QStringList argomenti;
    for (int i = 0; i < argc; ++i)
        argomenti << QString::fromLocal8Bit(argv[i]);
    QStringList ambiente;
    for (const char* nome : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (const char* valore = std::getenv(nome))
            ambiente << QString::fromLatin1(nome) + QLatin1Char('=') +
                            QString::fromLocal8Bit(valore);
    const RigaComando r = LeggiPrimaDiQt(argomenti, ambiente);
    if (r.uscita) {
        scrivi(r);
        return r.uscita;
    }
    const QString piattaforma = PiattaformaPreferita(argomenti, ambiente);
    if (!piattaforma.isEmpty()) {
        qputenv("QT_QPA_PLATFORM", piattaforma.toLatin1());
        piattaformaScelta = true;
    }
    gestorePrecedente = qInstallMessageHandler(gestoreAvvio);
    return {};
}

std::optional<int> RigaComandoDopoQt(const QStringList& argomenti, QString& scheda)
{
    qInstallMessageHandler(gestorePrecedente);
    gestorePrecedente = nullptr;
    // Qt has chosen: what the editor starts inherits the user's environment, not our choice.
    if (std::exchange(piattaformaScelta, false))
        qunsetenv("QT_QPA_PLATFORM");
    const RigaComando r = LeggiDopoQt(argomenti);
    if (r.uscita) {
        scrivi(r);
        return r.uscita;
    }
    scheda = r.scheda;
    return {};
}

} // namespace vendrisa
