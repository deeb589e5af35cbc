// What the editor remembers between runs and the everyday keys: the usual shortcuts on the File
// menu, the file dialogs starting in the folder last used, the window's place, and the PDF
// file offered for printing. Every run has its own HOME and XDG folders.

#include "aiuti_finestra.h"
#include "card/formato.h"
#include "editor/impostazioni.h"
#include "editor/posto_finestra.h"
#include "widgets/guardia_fifo.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>

using namespace vendrisa;

// QTest data columns hold their values through Qt's meta-type system, so the types used as columns
// in the _data functions below are declared to it here.
Q_DECLARE_METATYPE(QList<QRect>)
Q_DECLARE_METATYPE(QMargins)
Q_DECLARE_METATYPE(vendrisa::TMainForm::Costruzione)

class TestImpostazioni : public QObject
{
    Q_OBJECT
private slots:
    // QTest runs the private slots in the order they are declared. initTestCase runs once, init
    // before each test function and again before each of its data rows, and a slot ending in _data
    // supplies the rows of the slot with the same name, so the two names must change together.
    void initTestCase();
    void init();

    void scorciatoie_data();
    void scorciatoie();
    void scorciatoiaSalvaSalva();

    void postoSulloSchermo_data();
    void postoSulloSchermo();
    void postoIniziale_data();
    void postoIniziale();
    void dimensioneSullUscita_data();
    void dimensioneSullUscita();
    void posizioneNonDataNonRicordata();
    void fileIllegibile_data();
    void fileIllegibile();
    void fileDelleImpostazioni();
    void fileOstile_data();
    void fileOstile();

    void cartellaRicordataTraUnaVoltaEAltra();
    void nomeUltimoSceltoResta();
    void cartellaSparita();

    void postoFinestraRicordato_data();
    void postoFinestraRicordato();
    void postoFinestraFuoriSchermo();

    void fileStampa_data();
    void fileStampa();
    void stampaSuggerisceIlNomeDellaScheda();

private:
    // Root of everything the tests write. QTemporaryDir deletes the whole tree when the test
    // object is destroyed, so folders that init() does not clear last only as long as the run.
    QTemporaryDir casa_;
    // Emptied and made again by init(), so no test sees the cards of an earlier one.
    QString cartellaSchede_;
    // A path apart from the one QSettings picks by default under XDG_CONFIG_HOME: the tests name
    // this file explicitly and so control exactly what it holds.
    QString fileSettings() const { return casa_.filePath(QStringLiteral("config/vendrisa.conf")); }
    // Each call gives a new QSettings owned by the caller. Its destructor writes pending changes
    // to disk, which is why the tests close a block around one "run" before opening the file again
    // for the next. Within a block the Impostazioni built on it refers to it, so it is declared
    // first and destroyed last.
    std::unique_ptr<QSettings> apriSettings() const
    {
        return std::make_unique<QSettings>(fileSettings(), QSettings::IniFormat);
    }
};

void TestImpostazioni::initTestCase()
{
    QVERIFY(casa_.isValid());
    qputenv("HOME", casa_.path().toLocal8Bit());
    // The variable's own name serves as the folder name, so XDG_CONFIG_HOME points to a folder
    // called XDG_CONFIG_HOME under casa_. fileDelleImpostazioni() relies on this in the path it
    // expects.
    for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qputenv(v, casa_.filePath(QString::fromLatin1(v)).toLocal8Bit());
    const QString runtime = casa_.filePath(QStringLiteral("runtime"));
    QVERIFY(QDir().mkpath(runtime));
    // The XDG rules require the runtime folder to be accessible to its owner alone, and Qt checks
    // the permissions when it looks the folder up.
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
}

void TestImpostazioni::init()
{
    // Whatever a row put in the file's place.
    const QString file = fileSettings();
    // isDir() follows links, so the isSymLink() test keeps a link to a folder from having its
    // target emptied; a link is left to the plain remove below, which deletes the link itself.
    if (const QFileInfo i(file); i.isDir() && !i.isSymLink())
        QDir(file).removeRecursively();
    // Removing a name that is not there just returns false, so the results of these removals are
    // ignored. A FIFO is unlinked without being opened, so this cannot block.
    QFile::remove(file);
    // QSettings takes its lock in a file with this name beside the settings file; the
    // "fifo-blocco" row of fileOstile() puts a FIFO there.
    QFile::remove(file + QStringLiteral(".lock"));
    // The target of the links made in fileOstile(). Removing the link alone would leave it behind,
    // and the next row could not create its own.
    QFile::remove(casa_.filePath(QStringLiteral("vero.conf")));
    QDir().mkpath(casa_.filePath(QStringLiteral("config")));
    cartellaSchede_ = casa_.filePath(QStringLiteral("schede"));
    QDir(cartellaSchede_).removeRecursively();
    QVERIFY(QDir().mkpath(cartellaSchede_));
}

void TestImpostazioni::scorciatoie_data()
{
    // The names are the QObject names of the actions, by which findChild() looks them up; renaming
    // an action in the form makes its row fail on the null check rather than on the shortcut.
    QTest::addColumn<QString>("azione");
    QTest::addColumn<QKeySequence>("tasti");
    QTest::newRow("Nuovo") << "Nuovo1" << QKeySequence(Qt::CTRL | Qt::Key_N);
    QTest::newRow("Apri") << "Apri1" << QKeySequence(Qt::CTRL | Qt::Key_O);
    QTest::newRow("Salva") << "Salva1" << QKeySequence(Qt::CTRL | Qt::Key_S);
    QTest::newRow("Stampa") << "Stampa1" << QKeySequence(Qt::CTRL | Qt::Key_P);
}

void TestImpostazioni::scorciatoie()
{
    QFETCH(QString, azione);
    QFETCH(QKeySequence, tasti);
    Finestra w;
    auto* a = w.f.findChild<QAction*>(azione);
    QVERIFY(a);
    QCOMPARE(a->shortcut(), tasti);
    // Shown beside the entry, as the menu draws it.
    QVERIFY(!a->shortcut().toString(QKeySequence::NativeText).isEmpty());
}

// Ctrl+S typed in a field saves a named card and clears "MOD".
void TestImpostazioni::scorciatoiaSalvaSalva()
{
    const QString scheda = QDir(cartellaSchede_).filePath(QStringLiteral("scheda.vd4"));
    // The card is written first and then opened, so the document already has a file name and
    // saving has no reason to ask for one; the empty list of file requests at the end proves it.
    ScriviScheda(scheda.toStdString(), Scheda{});
    Finestra w;
    // The window has to be up before the keys are sent: a Qt window shortcut does not fire in a
    // window that is not active.
    QVERIFY(w.mostra());
    w.f.ApriFile(scheda);
    QVERIFY(!w.f.documento().Modificato());
    auto* titolo = w.f.campo(Campo::ETitolo);
    titolo->setFocus();
    QTest::keyClicks(titolo, QStringLiteral("Orto"));
    QVERIFY(w.f.documento().Modificato());
    // The key goes to the field, not to the window or the action, so this also shows that the line
    // edit does not swallow Ctrl+S.
    QTest::keyClick(titolo, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!w.f.documento().Modificato());
    // Read back from disk, not from the document, so a cleared "MOD" without a real save would
    // fail. Only the first four characters are compared; what follows them in the field is not
    // checked.
    QCOMPARE(LeggiScheda(scheda.toStdString()).scheda.valore(Campo::ETitolo).substr(0, 4),
             std::string("Orto"));
    QVERIFY(w.dialoghi.richiesteFile.isEmpty());
}

// salvato: the frame's top-left corner and the client size; the result is the frame.
void TestImpostazioni::postoSulloSchermo_data()
{
    QTest::addColumn<QRect>("salvato");
    QTest::addColumn<QMargins>("margini");
    QTest::addColumn<QList<QRect>>("schermi");
    QTest::addColumn<QRect>("atteso");
    const QMargins nessuno;
    const QMargins cornice(1, 24, 1, 1); // a title bar and thin borders
    const QList<QRect> uno{QRect(0, 0, 1024, 768)};
    const QList<QRect> due{QRect(0, 0, 1024, 768), QRect(1024, 0, 1280, 1024)};
    QTest::newRow("dentro") << QRect(100, 50, 700, 500) << nessuno << uno
                            << QRect(100, 50, 700, 500);
    QTest::newRow("piu' piccola del minimo")
        << QRect(100, 50, 200, 100) << nessuno << uno << QRect(100, 50, 640, 430);
    // Moved back just enough to fit, with the size kept: x = 1024 - 700 = 324 and y = 768 - 500 =
    // 268.
    QTest::newRow("oltre il bordo destro")
        << QRect(900, 600, 700, 500) << nessuno << uno << QRect(324, 268, 700, 500);
    QTest::newRow("su uno schermo che non c'e' piu'")
        << QRect(1500, 200, 800, 600) << nessuno << uno << QRect(224, 168, 800, 600);
    QTest::newRow("a coordinate negative")
        << QRect(-5000, -3000, 700, 500) << nessuno << uno << QRect(0, 0, 700, 500);
    // Size is cut to the screen before the position is settled, so there is always a corner that
    // fits: 3000x2000 becomes 1024x768 at 0,0.
    QTest::newRow("piu' grande dello schermo")
        << QRect(0, 0, 3000, 2000) << nessuno << uno << QRect(0, 0, 1024, 768);
    QTest::newRow("sul secondo schermo")
        << QRect(1200, 100, 800, 600) << nessuno << due << QRect(1200, 100, 800, 600);
    // The frame counts: 800x500 left at the bottom-right corner of a large screen comes back
    // with its bottom edge and its right border on a 1024x768 one.
    QTest::newRow("cornice: dall'angolo di uno schermo grande")
        << QRect(1100, 550, 800, 500) << cornice << uno << QRect(222, 243, 802, 525);
    QTest::newRow("cornice: grande quanto lo schermo")
        << QRect(0, 0, 1024, 768) << cornice << uno << QRect(0, 0, 1024, 768);
    // The usable area starts at y = 30, so the frame is pushed down to it; screens are rectangles
    // with their own origin, not just sizes.
    QTest::newRow("cornice: sotto un pannello in alto")
        << QRect(0, 0, 700, 500) << cornice << QList<QRect>{QRect(0, 30, 1024, 738)}
        << QRect(0, 30, 702, 525);
    // Only a screen smaller than the minimum makes the window smaller than that.
    QTest::newRow("schermo piu' piccolo del minimo")
        << QRect(50, 50, 700, 500) << nessuno << QList<QRect>{QRect(0, 0, 600, 400)}
        << QRect(0, 0, 600, 400);
    // The minimum is a client size, so the frame wants 640 + 2 = 642 by 430 + 25 = 455. The width
    // fits in 683 and is kept, while the height is cut to 384: each dimension gives way on its
    // own.
    QTest::newRow("cornice: schermo piu' basso del minimo")
        << QRect(0, 0, 640, 430) << cornice << QList<QRect>{QRect(0, 0, 683, 384)}
        << QRect(0, 0, 642, 384);
}

void TestImpostazioni::postoSulloSchermo()
{
    QFETCH(QRect, salvato);
    QFETCH(QMargins, margini);
    QFETCH(QList<QRect>, schermi);
    QFETCH(QRect, atteso);
    // The expected values follow from this order: raise the client size to 640x430, add the
    // margins, cut the frame to the screen, then shift it inside. The minimum is applied before
    // the cut, so the screen has the last word.
    QCOMPARE(PostoSulloSchermo(salvato, margini, QSize(640, 430), schermi), atteso);
}

void TestImpostazioni::postoIniziale_data()
{
    QTest::addColumn<QRect>("schermo");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("atteso");
    // The result is a frame: 640 + 1 + 1 = 642 by 430 + 24 + 1 = 455. The designed corner 251,115
    // is used as it is because 251 + 642 = 893 and 115 + 455 = 570 stay inside the area.
    QTest::newRow("the designed place, where it fits")
        << QRect(0, 0, 1920, 1080) << QRect(0, 0, 1920, 1054) << QRect(251, 115, 642, 455);
    // The designed corner counts from the screen's own origin: 1920 + 251 = 2171.
    QTest::newRow("on a screen to the right of another")
        << QRect(1920, 0, 1280, 1024) << QRect(1920, 0, 1280, 1024) << QRect(2171, 115, 642, 455);
    // At x = 251 the right edge would reach 893, past 800. The frame is centred in the usable
    // area, not in the whole screen: x = (800 - 642) / 2 = 79 and y = (574 - 455) / 2 = 59,
    // rounded down.
    QTest::newRow("centred where it would go off the screen")
        << QRect(0, 0, 800, 600) << QRect(0, 0, 800, 574) << QRect(79, 59, 642, 455);
    // Height 455 is cut to the 384 available, so y is 0. The x of 21 matches centring by QRect's
    // integer centres, 682 / 2 - 641 / 2 = 341 - 320; plain (683 - 642) / 2 would give 20, so a
    // rewrite of the centring can shift this by a pixel.
    QTest::newRow("centred and shrunk on a screen lower than the window")
        << QRect(0, 0, 683, 384) << QRect(0, 0, 683, 384) << QRect(21, 0, 642, 384);
}

void TestImpostazioni::postoIniziale()
{
    QFETCH(QRect, schermo);
    QFETCH(QRect, area);
    QFETCH(QRect, atteso);
    QCOMPARE(PostoIniziale(QSize(640, 430), QMargins(1, 24, 1, 1), QPoint(251, 115), schermo, area,
                           QSize(638, 405)),
             atteso);
}

// Where a window gets no position: only the size, kept below the output's title bar, and the
// window maximised when it was as large as the output.
void TestImpostazioni::dimensioneSullUscita_data()
{
    QTest::addColumn<QSize>("salvata");
    QTest::addColumn<QSize>("atteso");
    QTest::addColumn<bool>("massimizzata");
    QTest::newRow("smaller than the output") << QSize(700, 500) << QSize(700, 500) << false;
    // The 30 pixels of the title bar come off the height: 768 - 30 = 738. The width is below 1024,
    // so the window is not maximised.
    QTest::newRow("as tall as the output") << QSize(700, 768) << QSize(700, 738) << false;
    // Maximised is judged on the saved size against the full 1024x768 output, before the title bar
    // is taken off; even then the size returned is the reduced one.
    QTest::newRow("as large as the output") << QSize(1024, 768) << QSize(1024, 738) << true;
    QTest::newRow("larger than the output") << QSize(1918, 1050) << QSize(1024, 738) << true;
    // Both dimensions have to reach the output for the window to count as maximised. Here only the
    // width does, so it is cut to 1024 and the height of 500 stays.
    QTest::newRow("wider only") << QSize(1900, 500) << QSize(1024, 500) << false;
    QTest::newRow("below the minimum") << QSize(100, 50) << QSize(640, 430) << false;
}

void TestImpostazioni::dimensioneSullUscita()
{
    QFETCH(QSize, salvata);
    QFETCH(QSize, atteso);
    QFETCH(bool, massimizzata);
    const auto d =
        DimensioneSullUscita(salvata, QSize(1024, 768), QMargins(0, 30, 0, 0), QSize(640, 430));
    QCOMPARE(d.massimizzata, massimizzata);
    QCOMPARE(d.dimensione, atteso);
}

// A run where the platform gives no window position (Wayland) leaves the one an earlier run
// remembered as it was and remembers only the size; nor does it read one back.
void TestImpostazioni::posizioneNonDataNonRicordata()
{
    {
        // First run, on a platform that gives positions: both corner and size are stored. The end
        // of the block writes them to the file for the run that follows.
        auto settings = apriSettings();
        Impostazioni imp(*settings, Impostazioni::Posizioni::Date);
        imp.ricordaPostoFinestra({QPoint(300, 200), QSize(700, 500)});
    }
    {
        auto settings = apriSettings();
        Impostazioni imp(*settings, Impostazioni::Posizioni::NonDate);
        const auto letto = imp.postoFinestra();
        QVERIFY(letto);
        QVERIFY(!letto->posizione);
        QCOMPARE(letto->dimensione, QSize(700, 500));
        Finestra w;
        w.f.usaImpostazioni(&imp);
        QVERIFY(w.mostra());
        // A size different from the stored 700x500, so that the final check can tell a newly saved
        // size from an old one left in place. The resize may take effect only after some events,
        // hence the QTRY below.
        w.f.resize(760, 520);
        QTRY_COMPARE(w.f.size(), QSize(760, 520));
        QVERIFY(w.f.close());
    }
    auto settings = apriSettings();
    // The raw keys are read because an Impostazioni built with NonDate hides the position:
    // letto->posizione was empty above although x and y were in the file.
    QCOMPARE(settings->value(QStringLiteral("finestra/x")).toInt(), 300);
    QCOMPARE(settings->value(QStringLiteral("finestra/y")).toInt(), 200);
    const auto posto = Impostazioni(*settings, Impostazioni::Posizioni::Date).postoFinestra();
    QVERIFY(posto);
    QCOMPARE(posto->posizione, std::optional<QPoint>(QPoint(300, 200)));
    QCOMPARE(posto->dimensione, QSize(760, 520));
}

void TestImpostazioni::fileIllegibile_data()
{
    QTest::addColumn<QByteArray>("contenuto");
    // A default QByteArray is null, not merely empty, and the test uses isNull() to tell "no file
    // at all" from a file with some content.
    QTest::newRow("mancante") << QByteArray();
    QByteArray casuale;
    // A fixed sequence, so that a failure can be repeated: it begins 7, 138, 13. As 131 is odd,
    // the values run through all 256 bytes before repeating, control characters and line ends
    // included.
    for (int i = 0; i < 4096; ++i)
        casuale.append(char((i * 131 + 7) % 256));
    QTest::newRow("byte a caso") << casuale;
    QTest::newRow("valori non numerici")
        << QByteArray("[finestra]\nx=uno\ny=due\nlarghezza=@Rect(1)\naltezza=\n"
                      "[dialoghi]\nultimaCartella=\"/non/esiste\"\n");
    // The position alone would be valid; the sizes make the whole place unusable, so
    // postoFinestra() gives nothing instead of a corner without a size.
    QTest::newRow("dimensioni negative")
        << QByteArray("[finestra]\nx=10\ny=10\nlarghezza=-700\naltezza=0\n");
    QTest::newRow("intestazione rotta") << QByteArray("[finestra\nx=10\n\x01\x02=\xff\n");
}

// A missing or broken settings file is nothing remembered: the window at its minimum size and
// the dialogs in the current folder; and the next close writes a good file.
void TestImpostazioni::fileIllegibile()
{
    QFETCH(QByteArray, contenuto);
    if (!contenuto.isNull()) {
        QFile f(fileSettings());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(contenuto);
    }
    {
        auto settings = apriSettings();
        Impostazioni imp(*settings);
        QVERIFY(!imp.postoFinestra());
        QCOMPARE(imp.ultimaCartella(), QString());
        Finestra w;
        w.f.usaImpostazioni(&imp);
        // Checked before the window is shown, so the size comes from usaImpostazioni() and the
        // form's own minimum, with no window manager involved.
        QCOMPARE(w.f.size(), QSize(640, 430));
        w.f.Apri1Click();
        QCOMPARE(w.dialoghi.richiesteFile.size(), 1);
        QCOMPARE(w.dialoghi.richiesteFile.first().cartellaIniziale, QStringLiteral("."));
        QVERIFY(w.mostra());
        // Closing is what stores the place. The block then ends, QSettings writes the file, and
        // the second half reads a valid 640x430 from what was broken or absent.
        QVERIFY(w.f.close());
    }
    auto settings = apriSettings();
    const auto posto = Impostazioni(*settings).postoFinestra();
    QVERIFY(posto);
    QCOMPARE(posto->dimensione, QSize(640, 430));
}

// The editor checks the very file QSettings would open for it.
void TestImpostazioni::fileDelleImpostazioni()
{
    // QSettings without arguments builds its path from these two names, here
    // XDG_CONFIG_HOME/Vendrisa/vendrisa.conf. They are set for the whole process and stay set for
    // the tests that come after.
    QCoreApplication::setOrganizationName(QStringLiteral("Vendrisa"));
    QCoreApplication::setApplicationName(QStringLiteral("vendrisa"));
    QCOMPARE(FileImpostazioni(), QSettings().fileName());
    QCOMPARE(FileImpostazioni(),
             casa_.filePath(QStringLiteral("XDG_CONFIG_HOME/Vendrisa/vendrisa.conf")));
}

void TestImpostazioni::fileOstile_data()
{
    // What stands where the settings file should be, and whether the editor takes it.
    QTest::addColumn<QString>("caso");
    QTest::addColumn<bool>("accettato");
    QTest::addColumn<bool>("soloRoot");
    QTest::newRow("FIFO") << "fifo" << false << false;
    QTest::newRow("FIFO al posto del file di blocco") << "fifo-blocco" << false << false;
    // The content is valid and its window place readable, so only the size can be the reason for
    // refusing it.
    QTest::newRow("oltre 64 KiB") << "enorme" << false << false;
    QTest::newRow("una cartella") << "cartella" << false << false;
    QTest::newRow("di un altro utente") << "altro-utente" << false << true;
    QTest::newRow("un collegamento a una FIFO") << "collegamento-fifo" << false << false;
    QTest::newRow("un collegamento a un file dell'utente") << "collegamento" << true << false;
}

// A file QSettings must not open: the editor starts with nothing remembered, remembers in
// memory for the run, and leaves the file exactly as it was.
void TestImpostazioni::fileOstile()
{
    QFETCH(QString, caso);
    QFETCH(bool, accettato);
    QFETCH(bool, soloRoot);
    // Skipped before anything is created, since chown to another user fails without root.
    if (soloRoot && ::geteuid() != 0)
        QSKIP("only root can give a file to another user");
    const QString file = fileSettings();
    const QString vero = casa_.filePath(QStringLiteral("vero.conf"));
    // A window place that a file read by mistake would give away.
    QByteArray buono("[finestra]\nx=10\ny=20\nlarghezza=700\naltezza=500\n");
    std::optional<prova::GuardiaFifo> guardia;
    // QVERIFY and QCOMPARE return from the lambda only, not from the test: a failed write is
    // recorded as a failure, but the row goes on.
    auto scrivi = [](const QString& percorso, const QByteArray& dati) {
        QFile f(percorso);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(dati), dati.size());
    };
    if (caso == QStringLiteral("fifo")) {
        QVERIFY(prova::CreaFifo(QFile::encodeName(file).toStdString()));
        // Opening a FIFO waits for the other end, so a mistaken open would hang the whole run. The
        // guard is set up once the FIFO exists and watches that same path; its scattata() is asked
        // at the end.
        guardia.emplace(QFile::encodeName(file).toStdString());
    } else if (caso == QStringLiteral("fifo-blocco")) {
        scrivi(file, buono);
        // The settings file itself is good here. The trap is in the lock file QSettings would open
        // beside it, so checking only the main file would not be enough.
        const std::string blocco = QFile::encodeName(file + QStringLiteral(".lock")).toStdString();
        QVERIFY(prova::CreaFifo(blocco));
        guardia.emplace(blocco);
    } else if (caso == QStringLiteral("enorme")) {
        // The filler key alone is 64 << 10 = 65536 bytes, so with the good section in front of it
        // the file passes 64 KiB by a little.
        scrivi(file, buono + "[riempitivo]\n" + QByteArray(64 << 10, 'x') + "=1\n");
    } else if (caso == QStringLiteral("cartella")) {
        QVERIFY(QDir().mkdir(file));
    } else if (caso == QStringLiteral("altro-utente")) {
        scrivi(file, buono);
        QCOMPARE(::chown(QFile::encodeName(file).constData(), 65534, 65534), 0);
    } else if (caso == QStringLiteral("collegamento-fifo")) {
        QVERIFY(prova::CreaFifo(QFile::encodeName(vero).toStdString()));
        // The link stands at the settings path and points to vero; the guard goes on the target,
        // since that is what an open through the link would reach.
        QVERIFY(QFile::link(vero, file));
        guardia.emplace(QFile::encodeName(vero).toStdString());
    } else {
        scrivi(vero, buono);
        QVERIFY(QFile::link(vero, file));
    }
    struct stat prima = {};
    // lstat describes the link itself, not its target, so the later comparison would notice a link
    // replaced by a regular file.
    QCOMPARE(::lstat(QFile::encodeName(file).constData(), &prima), 0);
    QFile letto(file);
    // The type is checked before the open, because opening a FIFO here would block the test
    // itself. For anything but a regular file the content stays empty and is not compared later.
    const QByteArray contenuto =
        S_ISREG(prima.st_mode) && letto.open(QIODevice::ReadOnly) ? letto.readAll() : QByteArray();
    letto.close();
    const QString scheda = QDir(cartellaSchede_).filePath(QStringLiteral("scheda.vd4"));
    QString problema;
    bool inMemoria = false;
    {
        // The block makes the program's settings, and the window using them, go away before the
        // file is examined again, so anything written on destruction is seen too. problema and
        // inMemoria are copied out for the same reason: imp does not outlive the block.
        ImpostazioniDelProgramma programma(file);
        Impostazioni& imp = programma.impostazioni();
        problema = programma.problema();
        inMemoria = imp.inMemoria();
        if (accettato) {
            QVERIFY(imp.postoFinestra());
            QCOMPARE(imp.postoFinestra()->dimensione, QSize(700, 500));
        } else {
            QVERIFY(!imp.postoFinestra());
        }
        Finestra w;
        w.f.usaImpostazioni(&imp);
        QVERIFY(w.mostra());
        QVERIFY(w.f.close());
        // Remembered for the rest of the run all the same.
        QVERIFY(imp.postoFinestra());
        // The card is never created in this test; only its folder exists, and only the folder is
        // remembered.
        imp.ricordaFileScelto(scheda);
        QCOMPARE(imp.ultimaCartella(), cartellaSchede_);
    }
    if (guardia)
        QVERIFY2(!guardia->scattata(), "QSettings blocked on the FIFO");
    struct stat dopo = {};
    QCOMPARE(::lstat(QFile::encodeName(file).constData(), &dopo), 0);
    // An accepted file may rightly be written when the window closes, so only refused ones must be
    // unchanged. The inode reveals a file replaced by an identical copy, which comparing the
    // content would miss.
    if (!accettato) {
        QCOMPARE(dopo.st_mode, prima.st_mode);
        QCOMPARE(dopo.st_ino, prima.st_ino);
        QCOMPARE(dopo.st_uid, prima.st_uid);
        if (S_ISREG(prima.st_mode)) {
            QVERIFY(letto.open(QIODevice::ReadOnly));
            QCOMPARE(letto.readAll(), contenuto);
        }
    }
    // The two outcomes go together: a refused file always gives a problem to report and settings
    // held in memory, an accepted one neither.
    QCOMPARE(problema.isEmpty(), accettato);
    QCOMPARE(inMemoria, !accettato);
}

void TestImpostazioni::cartellaRicordataTraUnaVoltaEAltra()
{
    const QString scheda = QDir(cartellaSchede_).filePath(QStringLiteral("scheda.vd4"));
    ScriviScheda(scheda.toStdString(), Scheda{});
    {
        auto settings = apriSettings();
        Impostazioni imp(*settings);
        Finestra w;
        w.f.usaImpostazioni(&imp);
        // The prepared answers for the file dialogs, used up one per request. The window is not
        // closed in this run, so the folder has to be remembered from the choice itself and not
        // from close().
        w.dialoghi.nomi = {scheda};
        w.f.Apri1Click();
        QCOMPARE(w.f.documento().NomeFile(), scheda);
    }
    // The next run: Save as and Copy from, with no name chosen yet, start there.
    auto settings = apriSettings();
    Impostazioni imp(*settings);
    Finestra w;
    w.f.usaImpostazioni(&imp);
    w.f.Salvacon1Click();
    w.f.BCopiaClick();
    QCOMPARE(w.dialoghi.richiesteFile.size(), 2);
    // The folder crosses from one run to the next and from Open to the other two dialogs; the
    // chosen file name does not.
    for (const auto& o : w.dialoghi.richiesteFile) {
        QCOMPARE(o.cartellaIniziale, cartellaSchede_);
        QCOMPARE(o.nomeIniziale, QString());
    }
}

// Each dialog still offers the name last chosen in it; the folder remembered is the one of the
// last choice in any dialog.
void TestImpostazioni::nomeUltimoSceltoResta()
{
    const QString altra = casa_.filePath(QStringLiteral("altra"));
    QVERIFY(QDir().mkpath(altra));
    const QString scheda = QDir(cartellaSchede_).filePath(QStringLiteral("scheda.vd4"));
    const QString copia = QDir(altra).filePath(QStringLiteral("copia.vd4"));
    ScriviScheda(scheda.toStdString(), Scheda{});
    auto settings = apriSettings();
    Impostazioni imp(*settings);
    Finestra w;
    w.f.usaImpostazioni(&imp);
    // One answer per dialog: Open takes scheda, Save as takes copia in another folder, and the
    // last Open gets an empty name, since only what it was offered matters.
    w.dialoghi.nomi = {scheda, copia, QString()};
    w.f.Apri1Click();
    w.f.Salvacon1Click();
    QVERIFY(QFile::exists(copia));
    w.f.Apri1Click();
    QCOMPARE(w.dialoghi.richiesteFile.size(), 3);
    // Name and folder come from different places here: the name is the last one chosen in Open,
    // the folder the one of the later Save as. A dialog that derived the folder from the name
    // would give cartellaSchede_.
    QCOMPARE(w.dialoghi.richiesteFile[2].nomeIniziale, scheda);
    QCOMPARE(w.dialoghi.richiesteFile[2].cartellaIniziale, altra);
    QCOMPARE(imp.ultimaCartella(), altra);
}

void TestImpostazioni::cartellaSparita()
{
    const QString sparita = casa_.filePath(QStringLiteral("sparita"));
    QVERIFY(QDir().mkpath(sparita));
    {
        auto settings = apriSettings();
        Impostazioni(*settings).ricordaFileScelto(QDir(sparita).filePath("x.vd4"));
    }
    // The folder has to exist while it is remembered and vanish only afterwards, so the next run
    // finds a well-formed but stale path and falls back to the current folder.
    QVERIFY(QDir(sparita).removeRecursively());
    auto settings = apriSettings();
    Impostazioni imp(*settings);
    Finestra w;
    w.f.usaImpostazioni(&imp);
    w.f.Apri1Click();
    QCOMPARE(w.dialoghi.richiesteFile.first().cartellaIniziale, QStringLiteral("."));
}

// The program takes the window to its place before the about box and completes it while the
// box is up: the completion keeps the place.
void TestImpostazioni::postoFinestraRicordato_data()
{
    QTest::addColumn<TMainForm::Costruzione>("costruzione");
    QTest::newRow("built at once") << TMainForm::Costruzione::Intera;
    QTest::newRow("completed after the place is set") << TMainForm::Costruzione::Differita;
}

void TestImpostazioni::postoFinestraRicordato()
{
    QFETCH(TMainForm::Costruzione, costruzione);
    const QRect schermo = QGuiApplication::primaryScreen()->availableGeometry();
    // Limited to the available area, because a larger window would be cut down when its place is
    // restored and the sizes would no longer match on a small screen.
    const QSize dimensione(qMin(700, schermo.width()), qMin(480, schermo.height()));
    const QPoint posizione = schermo.topLeft() + QPoint(12, 8);
    {
        auto settings = apriSettings();
        Impostazioni imp(*settings);
        Finestra w;
        w.f.usaImpostazioni(&imp);
        QVERIFY(w.mostra());
        w.f.resize(dimensione);
        w.f.move(posizione);
        QTRY_COMPARE(w.f.size(), dimensione);
        QVERIFY(w.f.close());
    }
    auto settings = apriSettings();
    Impostazioni imp(*settings);
    Finestra w(costruzione);
    w.f.usaImpostazioni(&imp);
    // Called in both rows: it finishes a deferred window and must leave one built at once as it
    // is. It comes after usaImpostazioni() so that a completion resetting the geometry would show
    // up below.
    w.f.completa();
    QCOMPARE(w.f.size(), dimensione);
    QCOMPARE(w.f.pos(), posizione);
    // Once the window is shown only the size is compared again; a window manager may place the
    // window elsewhere.
    QVERIFY(w.mostra());
    QCOMPARE(w.f.size(), dimensione);
}

void TestImpostazioni::postoFinestraFuoriSchermo()
{
    {
        auto settings = apriSettings();
        // Stored as given, with no correction on writing: the limits are applied when the place is
        // used, against the screens present at that moment. The 100x50 therefore comes back as
        // 640x430.
        Impostazioni(*settings).ricordaPostoFinestra({QPoint(-90000, 90000), QSize(100, 50)});
    }
    auto settings = apriSettings();
    Impostazioni imp(*settings);
    Finestra w;
    w.f.usaImpostazioni(&imp);
    QCOMPARE(w.f.size(), QSize(640, 430));
    bool suUnoSchermo = false;
    // Whichever screen is chosen will do. Only the window's top-left corner is tested, against the
    // area left free by panels.
    for (const QScreen* s : QGuiApplication::screens())
        suUnoSchermo = suUnoSchermo || s->availableGeometry().contains(w.f.pos());
    QVERIFY(suUnoSchermo);
}

void TestImpostazioni::fileStampa_data()
{
    QTest::addColumn<QString>("scheda");
    QTest::addColumn<QString>("atteso");
    // No card file means no suggestion: an empty name stays empty and does not become ".pdf".
    QTest::newRow("senza file") << ""
                                << "";
    QTest::newRow("scheda.vd4") << "/s/scheda.vd4"
                                << "/s/scheda.pdf";
    // Only the last suffix is replaced, so a dot inside the name survives.
    QTest::newRow("due punti") << "/s/gita.2026.vd4"
                               << "/s/gita.2026.pdf";
    QTest::newRow("senza estensione") << "/s/scheda"
                                      << "/s/scheda.pdf";
    // The dot belongs to the folder: cutting at the last dot of the whole path would give
    // "/s.pdf".
    QTest::newRow("cartella con punto") << "/s.d/a"
                                        << "/s.d/a.pdf";
}

void TestImpostazioni::fileStampa()
{
    QFETCH(QString, scheda);
    QFETCH(QString, atteso);
    QCOMPARE(FileStampaPer(scheda), atteso);
}

void TestImpostazioni::stampaSuggerisceIlNomeDellaScheda()
{
    const QString scheda = QDir(cartellaSchede_).filePath(QStringLiteral("scheda.vd4"));
    ScriviScheda(scheda.toStdString(), Scheda{});
    Finestra w;
    // The first print comes before any card is opened and so suggests an empty name; the second
    // follows the opened card. Both suggestions are kept in order, which lets one comparison check
    // the two.
    w.f.Stampa1Click();
    w.f.ApriFile(scheda);
    w.f.Stampa1Click();
    QCOMPARE(
        w.dialoghi.fileSuggeriti,
        QStringList({QString(), QDir(cartellaSchede_).filePath(QStringLiteral("scheda.pdf"))}));
}

// The generated main() creates the QApplication before running the tests, so the environment set
// in initTestCase() takes effect only after that. The .moc file is included below because the
// Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestImpostazioni)
#include "test_impostazioni.moc"
