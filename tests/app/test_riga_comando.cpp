// The editor's command line. The program itself on the terminal: --help and --version without a
// screen, wrong arguments, no screen at all, a screen that cannot be opened. Then the card named
// as argument, opened with the real main window once the about box has closed, with the same
// messages as Open for a file that is not a card or cannot be read.

#include "finestre_vere.h"
#include "supporto.h"

#include "app/avvio.h"
#include "app/riga_comando.h"
#include "app/taboutbox.h"
#include "card/formato.h"
#include "editor/tmainform.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

using namespace vendrisa;
using namespace vendrisa::test;

namespace
{

// A home and XDG folders of its own, and no screen unless a row gives one.
QProcessEnvironment ambienteIsolato(const QString& base)
{
    // Starts from the real environment, so that things like the library path survive, and then
    // takes out what could lead to a screen.
    QProcessEnvironment a = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"})
        a.remove(QString::fromLatin1(v));
    const QStringList cartelle{"HOME",           "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                               "XDG_CACHE_HOME", "XDG_STATE_HOME",  "XDG_RUNTIME_DIR"};
    for (const QString& c : cartelle) {
        // Each variable gets a folder named after it in lower case: HOME becomes base/home,
        // XDG_RUNTIME_DIR becomes base/xdg_runtime_dir.
        const QString percorso = base + QLatin1Char('/') + c.toLower();
        QDir().mkpath(percorso);
        // Owner only: Qt warns on stderr about a runtime folder with wider permissions, and the
        // rows that end with code 0 require an empty stderr.
        QFile::setPermissions(percorso, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        a.insert(c, percorso);
    }
    return a;
}

} // namespace

// Goes from the outside in. terminale() runs the built program as a child process and looks only
// at its exit code and output; the next three slots call one function each with their input passed
// in, with no child and no window; aperturaDopoInformazioni() runs the whole start in this
// process, with the real main window and fakes that record its messages.
class TestRigaComando : public QObject
{
    Q_OBJECT
private slots:
    void terminale_data()
    {
        QTest::addColumn<QStringList>("argomenti");
        QTest::addColumn<QStringList>("ambiente"); // NAME=value added to a screenless one
        QTest::addColumn<int>("codice");
        QTest::addColumn<QString>("uscita"); // expected in stdout ("" = stdout empty)
        QTest::addColumn<QString>("errore"); // expected in stderr ("" = not checked)
        const QStringList nessuno;
        const QStringList offscreen{"QT_QPA_PLATFORM=offscreen"};
        QTest::newRow("nominal: --help without any screen")
            << QStringList{"--help"} << nessuno << 0 << "Uso: vendrisa [FILE.vd4]"
            << "";
        QTest::newRow("nominal: -h") << QStringList{"-h"} << nessuno << 0 << "--version"
                                     << "";
        QTest::newRow("nominal: --version without any screen")
            << QStringList{"--version"} << nessuno << 0 << "vendrisa 4.0.0"
            << "";
        QTest::newRow("nominal: --help after a file name, with a screen")
            << QStringList{"scheda.vd4", "--help"} << offscreen << 0 << "Uso: vendrisa"
            << "";
        // The rows with wrong arguments are given the offscreen platform, so that a missing
        // screen, which ends with code 1, cannot hide the argument error, which ends with code 2.
        QTest::newRow("robustness: unknown long option")
            << QStringList{"--aiuto"} << offscreen << 2 << ""
            << "vendrisa: opzione sconosciuta \"--aiuto\"";
        // Here the platform comes from the arguments and not from the environment. Qt consumes the
        // pair, and -x is what remains to be refused.
        QTest::newRow("robustness: unknown short option, once Qt took its own")
            << QStringList{"-platform", "offscreen", "-x"} << nessuno << 2 << ""
            << "vendrisa: opzione sconosciuta \"-x\"";
        QTest::newRow("robustness: two cards")
            << QStringList{"a.vd4", "b.vd4"} << offscreen << 2 << ""
            << "si apre una scheda alla volta";
        QTest::newRow("robustness: an empty file name") << QStringList{""} << offscreen << 2 << ""
                                                        << "nome di file vuoto";
        QTest::newRow("robustness: no screen at all") << QStringList{} << nessuno << 1 << ""
                                                      << "nessuno schermo grafico";
        QTest::newRow("robustness: a card but no screen")
            << QStringList{"scheda.vd4"} << nessuno << 1 << ""
            << "nessuno schermo grafico";
        // When no platform plugin can start, Qt's own reaction is to abort the process. This row
        // and the two after it require an ordinary exit with code 1 and the program's message
        // instead.
        QTest::newRow("robustness: X11 asked for, no display to reach")
            << QStringList{} << QStringList{"QT_QPA_PLATFORM=xcb"} << 1 << ""
            << "vendrisa: impossibile aprire lo schermo grafico";
        QTest::newRow("robustness: a display that does not exist")
            << QStringList{} << QStringList{"DISPLAY=:64999"} << 1 << ""
            << "vendrisa: impossibile aprire lo schermo grafico";
        QTest::newRow("robustness: a platform plugin that does not exist")
            << QStringList{} << QStringList{"QT_QPA_PLATFORM=nessuna"} << 1 << ""
            << "vendrisa: impossibile aprire lo schermo grafico";
    }
    void terminale()
    {
        QFETCH(QStringList, argomenti);
        QFETCH(QStringList, ambiente);
        QFETCH(int, codice);
        QFETCH(QString, uscita);
        QFETCH(QString, errore);
        QTemporaryDir cartella;
        QVERIFY(cartella.isValid());
        // The isolated environment has no screen variable left, so the program finds a screen only
        // if the row adds one here or names a platform in its arguments.
        QProcessEnvironment a = ambienteIsolato(cartella.path());
        for (const QString& voce : ambiente)
            a.insert(voce.section(QLatin1Char('='), 0, 0), voce.section(QLatin1Char('='), 1));
        QProcess p;
        p.setProcessEnvironment(a);
        p.setWorkingDirectory(cartella.path());
        p.start(QStringLiteral(VENDRISA_PROGRAMMA), argomenti);
        QVERIFY(p.waitForStarted());
        // Every row is expected to end by itself. If one does not, the process is killed and then
        // waited for, so that it is gone before the failure leaves the slot and the temporary
        // folder is removed.
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished();
            QFAIL("the editor did not end: a window or Qt's own loop is waiting");
        }
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // An abort would be a crash exit with code 134 from the shell's point of view.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QVERIFY2(p.exitCode() == codice,
                 qPrintable(QStringLiteral("exit %1, stderr: %2").arg(p.exitCode()).arg(err)));
        // An empty uscita is a check in itself: the rows that fail must print nothing on stdout,
        // only on stderr.
        if (uscita.isEmpty())
            QVERIFY2(out.isEmpty(), qPrintable(out));
        else
            QVERIFY2(out.contains(uscita), qPrintable(out));
        if (!errore.isEmpty())
            QVERIFY2(err.contains(errore), qPrintable(err));
        // The rows with code 0 leave errore empty, which skips the check above, so this is where
        // their stderr is looked at.
        if (codice == 0)
            QVERIFY2(err.isEmpty(), qPrintable(err));
    }

    // The platform asked of Qt when the user named none: X11 first on a Wayland desktop.
    void piattaforma_data()
    {
        QTest::addColumn<QStringList>("argomenti");
        QTest::addColumn<QStringList>("ambiente");
        // Qt reads a list such as "xcb;wayland" in order and moves to the next name when one
        // cannot start.
        QTest::addColumn<QString>("attesa"); // "" = Qt's own choice
        const QStringList nessuno;
        const QString wl = QStringLiteral("WAYLAND_DISPLAY=wayland-1");
        const QString x = QStringLiteral("DISPLAY=:1");
        // The rows with nessuno pass no program name either, so the function must also accept an
        // empty argument list.
        QTest::newRow("nominal: Wayland with XWayland")
            << nessuno << QStringList{wl, x} << "xcb;wayland";
        QTest::newRow("nominal: Wayland without XWayland")
            << nessuno << QStringList{wl} << "wayland";
        QTest::newRow("nominal: X11 alone") << nessuno << QStringList{x} << "";
        QTest::newRow("nominal: the user's QT_QPA_PLATFORM holds")
            << nessuno << QStringList{wl, x, "QT_QPA_PLATFORM=wayland"} << "";
        QTest::newRow("nominal: the user's -platform holds")
            << QStringList{"vendrisa", "-platform", "wayland"} << QStringList{wl, x} << "";
        QTest::newRow("nominal: -platform=NAME holds")
            << QStringList{"vendrisa", "-platform=wayland"} << QStringList{wl, x} << "";
        QTest::newRow("robustness: -platform after -- is a file name")
            << QStringList{"vendrisa", "--", "-platform"} << QStringList{wl, x} << "xcb;wayland";
        // With the Wayland name empty only DISPLAY counts, which is the case of X11 alone, and so
        // the result is again Qt's own choice.
        QTest::newRow("robustness: an empty WAYLAND_DISPLAY is none")
            << nessuno << QStringList{"WAYLAND_DISPLAY=", x} << "";
        QTest::newRow("robustness: an empty QT_QPA_PLATFORM is none")
            << nessuno << QStringList{wl, x, "QT_QPA_PLATFORM="} << "xcb;wayland";
    }
    void piattaforma()
    {
        QFETCH(QStringList, argomenti);
        QFETCH(QStringList, ambiente);
        QFETCH(QString, attesa);
        // Both inputs are plain lists, so the rows need not change the environment of this
        // process.
        QCOMPARE(PiattaformaPreferita(argomenti, ambiente), attesa);
    }

    // The message when no screen opens: a package named only where one is missing.
    void schermoIrraggiungibile_data()
    {
        QTest::addColumn<bool>("wayland");
        QTest::addColumn<bool>("xwayland");
        QTest::addColumn<bool>("xwaylandInstallato");
        QTest::addColumn<bool>("pluginWayland");
        // detti must all appear in the message, taciuti must all be absent from it.
        QTest::addColumn<QStringList>("detti");
        QTest::addColumn<QStringList>("taciuti");
        // The hint about the graphical session and the advice to install a package exclude each
        // other: a row that expects one forbids the other.
        const QStringList sessione{"sessione grafica"};
        QTest::newRow("nominal: X11 display unreachable")
            << false << true << false << false << sessione << QStringList{"pacchetto"};
        QTest::newRow("nominal: Wayland, neither XWayland nor qt6-wayland installed")
            << true << false << false << false << QStringList{"pacchetto xwayland", "qt6-wayland"}
            << sessione;
        // Package advice is still expected here, for qt6-wayland, so only the phrase for the
        // xwayland package can be forbidden and not the bare word "pacchetto". The search is case
        // sensitive, so "XWayland è installato" does not clash with it.
        QTest::newRow("nominal: Wayland, XWayland installed but off, no qt6-wayland")
            << true << false << true << false
            << QStringList{"XWayland è installato", "DISPLAY", "pacchetto qt6-wayland"}
            << (sessione + QStringList{"pacchetto xwayland"});
        QTest::newRow("robustness: Wayland with qt6-wayland that could not connect")
            << true << false << false << true << sessione << QStringList{"pacchetto"};
        QTest::newRow("robustness: Wayland with XWayland that could not be reached")
            << true << true << true << false << sessione << QStringList{"pacchetto"};
    }
    void schermoIrraggiungibile()
    {
        DesktopGrafico d;
        QFETCH(bool, wayland);
        QFETCH(bool, xwayland);
        QFETCH(bool, xwaylandInstallato);
        QFETCH(bool, pluginWayland);
        QFETCH(QStringList, detti);
        QFETCH(QStringList, taciuti);
        d.wayland = wayland;
        d.xwayland = xwayland;
        d.xwaylandInstallato = xwaylandInstallato;
        d.pluginWayland = pluginWayland;
        const QString testo = TestoSchermoIrraggiungibile(d);
        // The newline is part of the check: the first line is the same in each case, and the
        // advice comes after it.
        QVERIFY2(testo.startsWith("vendrisa: impossibile aprire lo schermo grafico.\n"),
                 qPrintable(testo));
        for (const QString& t : detti)
            QVERIFY2(testo.contains(t), qPrintable(t + " not in: " + testo));
        for (const QString& t : taciuti)
            QVERIFY2(!testo.contains(t), qPrintable(t + " in: " + testo));
    }

    // The second step alone: what Qt leaves, turned into the card to open.
    void dopoQt_data()
    {
        QTest::addColumn<QStringList>("argomenti");
        QTest::addColumn<QString>("scheda"); // relative to the current folder; "" = none
        QTest::addColumn<int>("codice");     // -1 = start
        QTest::newRow("nominal: nothing") << QStringList{"vendrisa"} << "" << -1;
        QTest::newRow("nominal: a relative name becomes a full path")
            << QStringList{"vendrisa", "sub/scheda.vd4"} << "sub/scheda.vd4" << -1;
        QTest::newRow("nominal: a name that starts with a dash, after --")
            << QStringList{"vendrisa", "--", "-strana.vd4"} << "-strana.vd4" << -1;
        // Only the first -- ends the options; what follows is taken literally, even another --.
        QTest::newRow("robustness: a second -- is a file name")
            << QStringList{"vendrisa", "--", "--"} << "--" << -1;
        QTest::newRow("robustness: two names after --")
            << QStringList{"vendrisa", "--", "a", "b"} << "" << UscitaArgomentiErrati;
    }
    void dopoQt()
    {
        QFETCH(QStringList, argomenti);
        QFETCH(QString, scheda);
        QFETCH(int, codice);
        const RigaComando r = LeggiDopoQt(argomenti);
        // uscita has a value only when the program should end at once. value_or folds "go on" into
        // -1, which works as long as no real exit code is -1.
        QCOMPARE(r.uscita.value_or(-1), codice);
        // A relative name is resolved against the current folder, whether or not the file exists:
        // in /tmp, "sub/scheda.vd4" becomes "/tmp/sub/scheda.vd4". When no card is to be opened,
        // the field must be empty.
        QCOMPARE(r.scheda, scheda.isEmpty() ? QString() : QDir::current().absoluteFilePath(scheda));
    }

    void aperturaDopoInformazioni_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("titolo");       // ETitolo afterwards
        QTest::addColumn<QString>("didascalia");   // window caption afterwards
        QTest::addColumn<QStringList>("messaggi"); // titles of the message boxes
        QTest::addColumn<QStringList>("errori");   // texts of the error report
        const QString vuota = QStringLiteral("Vendrisa 4.0 - Documentazione esperienze");
        // The comparison is exact, spaces included: the caption with a file name has two spaces
        // before the dash, the one without has a single space.
        QTest::newRow("nominal: a card")
            << "scheda"
            << "Il giornalino di classe"
            << "Vendrisa 4.0  - prova.vd4" << QStringList{} << QStringList{};
        // A file that can be read but is not a card is told in a message box; one that cannot be
        // read, as in the two rows below, goes to the error report. The two lists keep these ways
        // apart.
        QTest::newRow("robustness: a file that is not a card")
            << "testo"
            << "" << vuota << QStringList{"ERRORE in Apri"} << QStringList{};
        QTest::newRow("robustness: a card that does not exist")
            << "mancante"
            << "" << vuota << QStringList{} << QStringList{"File not found."};
        QTest::newRow("robustness: a folder")
            << "cartella"
            << "" << vuota << QStringList{}
            << QStringList{QString::fromUtf8("File access denied: \xC3\xA8 una cartella.")};
    }
    void aperturaDopoInformazioni()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, titolo);
        QFETCH(QString, didascalia);
        QFETCH(QStringList, messaggi);
        QFETCH(QStringList, errori);
        QTemporaryDir cartella;
        QVERIFY(cartella.isValid());
        // All rows open the same name; only what lies under it differs. For "mancante" no branch
        // below applies, so nothing is created.
        const QString nome = cartella.filePath(QStringLiteral("prova.vd4"));
        if (tipo == "scheda") {
            Scheda s;
            s.valore(Campo::ETitolo) = "Il giornalino di classe";
            // The name is handed over in the file system's encoding, so that the card is written
            // to the same path that ApriFile is given later.
            ScriviScheda(QFile::encodeName(nome).toStdString(), s);
        } else if (tipo == "testo") {
            QFile f(nome);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("una lista della spesa\n");
        } else if (tipo == "cartella") {
            QVERIFY(QDir().mkpath(nome));
        }

        FakeDialoghi d;
        FakeAiuto aiuto;
        TMainForm* form = nullptr;
        QStringList diario;
        QString titoloLetto, didascaliaLetta, nomeLetto;
        // Starts as true, so that the last check fails if the code that reads the window never
        // ran.
        bool modificato = true;
        // Called while the about box is open. The main window must already exist, since form is
        // used here, but it must still be hidden and have no file; the diary records both before
        // the box is accepted and the start goes on.
        FinestreProgramma f = FinestreVere(d, aiuto, form, [&](TAboutBox* b) {
            diario << QStringLiteral("informazioni; principale %1; file %2")
                          .arg(form->isVisible() ? "visibile" : "nascosta",
                               form->documento().NomeFile().isEmpty() ? "nessuno" : "letto");
            b->accept();
        });
        // The card is opened from this hook and not before AvviaProgramma, because the main window
        // must be visible by then; the diary line proves that it is.
        f.dopoComparsa = [&] {
            diario << QStringLiteral("apertura; principale %1")
                          .arg(form->isVisible() ? "visibile" : "nascosta");
            form->ApriFile(nome);
            // What the window shows once the loop runs, read before it closes.
            QTimer::singleShot(0, form, [&] {
                // The checks at the end use only these copies, so none of them touches form after
                // it has been closed. close() is also what lets AvviaProgramma return.
                titoloLetto = form->ETitolo->text();
                didascaliaLetta = form->windowTitle();
                nomeLetto = form->documento().NomeFile();
                modificato = form->documento().Modificato();
                form->close();
            });
        };
        QCOMPARE(AvviaProgramma(*app(), f), 0);
        // Exactly two entries in this order: each hook ran once, and the about box came before the
        // card was opened.
        QCOMPARE(diario, (QStringList{"informazioni; principale nascosta; file nessuno",
                                      "apertura; principale visibile"}));
        QCOMPARE(d.titoliDomande(), messaggi);
        QCOMPARE(d.errori, errori);
        QCOMPARE(titoloLetto, titolo);
        QCOMPARE(didascaliaLetta, didascalia);
        // Only an opening without any message leaves the file name in the document; after a
        // failure the name must stay empty, so that the document is not tied to a file it did not
        // load.
        QCOMPARE(nomeLetto, messaggi.isEmpty() && errori.isEmpty() ? nome : QString());
        // Neither loading a card nor failing to load one may leave the document marked as changed.
        QVERIFY(!modificato);
    }
};

VENDRISA_TEST_MAIN(TestRigaComando)
#include "test_riga_comando.moc"
