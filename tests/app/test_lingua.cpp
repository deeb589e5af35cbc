// Italian in every locale: the file dialog's list (type of a folder, size, date), the standard
// buttons and the system locale's numbers, whatever LANG and LC_* say. Each environment is a
// child process of this test, started the way main() starts the editor (the system locale is
// read once, before the application object), so that no row sees another's locale.

#include "supporto.h"

#include "app/dialoghi_qt.h"
#include "app/lingua.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <clocale>
#include <cstdio>

using namespace vendrisa;
using namespace vendrisa::test;

namespace
{

// The child: what the open dialog lists for cartella, as NAME=value lines on stdout.
int figlio(int argc, char** argv)
{
    ImpostaLinguaItaliana();
    TApplication app(argc, argv);
    app.caricaTraduzioneQt();
    InstallaTraduzioniMancanti(app);
    // The folder the parent made; it arrives through the command line, hence the local 8-bit
    // decoding.
    const QString cartella = QString::fromLocal8Bit(argv[2]);

    QFileDialog dialogo;
    Dialoghi::OpzioniFile o;
    o.titolo = QStringLiteral("Apri scheda di documentazione");
    o.filtro = QStringLiteral("Tutti (*)");
    o.cartellaIniziale = cartella;
    DialoghiQt::ConfiguraDialogoFile(dialogo, o);
    // The model is a child of the dialog only when Qt draws the dialog itself; a native one has
    // none to find. Exit code 3 then makes the parent's check fail.
    auto* modello = dialogo.findChild<QFileSystemModel*>();
    if (!modello)
        return 3;
    QStringList righe;
    // QFileSystemModel fills its rows in the background, so an early read may find them missing.
    // This returns false until both entries and at least two rows are there, and appends its three
    // lines only in the pass that succeeds, so they are never written twice. Column 1 is the size,
    // 2 the type, 3 the date.
    const auto leggi = [&] {
        const QModelIndex radice = modello->index(cartella);
        const QModelIndex sotto = modello->index(cartella + QStringLiteral("/sotto"));
        const QModelIndex scheda = modello->index(cartella + QStringLiteral("/scheda.vd4"));
        if (!sotto.isValid() || !scheda.isValid() || modello->rowCount(radice) < 2)
            return false;
        righe << QStringLiteral("cartella=") + sotto.siblingAtColumn(2).data().toString()
              << QStringLiteral("dimensione=") + scheda.siblingAtColumn(1).data().toString()
              << QStringLiteral("data=") + scheda.siblingAtColumn(3).data().toString();
        return true;
    };
    dialogo.show();
    // qWait runs the event loop, which the model needs to deliver its rows. If 20 seconds pass
    // without them, the three lines are simply left out and the parent's comparisons fail on empty
    // values instead of the child hanging.
    QDeadlineTimer scadenza(20000);
    while (!leggi() && !scadenza.hasExpired())
        QTest::qWait(20);
    dialogo.hide();

    // Never shown: only the texts that the standard buttons were given are read.
    QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("t"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // A dash stands for a variable that is not set, the same mark the parent's valore() uses.
    // setlocale with a null second argument only asks for the current locale and changes nothing.
    righe << QStringLiteral("pulsanti=") + box.button(QMessageBox::Yes)->text() + QLatin1Char('|') +
                 box.button(QMessageBox::Cancel)->text()
          << QStringLiteral("numero=") + QLocale::system().toString(1234567.5, 'f', 1)
          << QStringLiteral("separatori=") + QLocale::system().decimalPoint() +
                 QLocale::system().groupSeparator()
          << QStringLiteral("predefinita=") + QLocale().name()
          << QStringLiteral("LC_ALL=") + qEnvironmentVariable("LC_ALL", QStringLiteral("-"))
          << QStringLiteral("LANGUAGE=") + qEnvironmentVariable("LANGUAGE", QStringLiteral("-"))
          << QStringLiteral("ctype=") + QString::fromLatin1(std::setlocale(LC_CTYPE, nullptr));
    // UTF-8 whatever the environment's encoding, because leggiRighe() decodes it as such and the
    // button text holds an accented letter.
    std::fputs(righe.join(QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fputs("\n", stdout);
    return 0;
}

// Splits each line at its first equals sign only, so a value may contain more of them: "a=b=c"
// gives the name "a" and the value "b=c". If a name came twice, the last one would win.
QMap<QString, QString> leggiRighe(const QByteArray& testo)
{
    QMap<QString, QString> m;
    for (const QString& r : QString::fromUtf8(testo).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        m.insert(r.section(QLatin1Char('='), 0, 0), r.section(QLatin1Char('='), 1));
    return m;
}

} // namespace

// The file dialog is checked through figlio(): the slot prepares a folder and an environment,
// starts this same executable with "figlio" as first argument, and compares the lines it prints.
// The print dialog is checked in this process, by collecting the texts of its widgets.
class TestLingua : public QObject
{
    Q_OBJECT
private slots:
    void dialogoFile_data()
    {
        QTest::addColumn<QStringList>("ambiente"); // set on top of one with no locale variable
        QTest::addColumn<QString>("ctype");        // the C library's, as the user had it ("" = any)
        QTest::newRow("nominal: LANG=C") << QStringList{"LANG=C"} << "";
        QTest::newRow("nominal: LC_ALL=C.UTF-8") << QStringList{"LC_ALL=C.UTF-8"} << "C.UTF-8";
        QTest::newRow("nominal: no locale variable at all") << QStringList{} << "";
        QTest::newRow("robustness: an English desktop")
            << QStringList{"LANG=en_US.UTF-8", "LANGUAGE=en_US:en"} << "";
        QTest::newRow("robustness: Italian, but English dates and numbers")
            << QStringList{"LANG=it_IT.UTF-8", "LC_TIME=en_GB.UTF-8", "LC_NUMERIC=en_US.UTF-8"}
            << "";
    }
    void dialogoFile()
    {
        QFETCH(QStringList, ambiente);
        QFETCH(QString, ctype);
        QTemporaryDir cartella;
        QVERIFY(cartella.isValid());
        QVERIFY(QDir(cartella.path()).mkdir(QStringLiteral("sotto")));
        QFile f(cartella.filePath(QStringLiteral("scheda.vd4")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 17 bytes, so that the size column has a known value to show.
        f.write(QByteArray(17, 'x'));
        f.close();
        const QDateTime quando(QDate(2026, 3, 20), QTime(9, 5));
        // The first close flushes the data, so that no later write moves the time set here. The
        // file is reopened with ReadWrite because WriteOnly alone would truncate it, and the size
        // would then be 0 instead of 17.
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(quando, QFileDevice::FileModificationTime));
        f.close();

        // The locale variables of the machine running the test are taken out first, so that only
        // the row's own remain. keys() returns a separate list, which makes removing inside the
        // loop harmless to the iteration.
        QProcessEnvironment a = QProcessEnvironment::systemEnvironment();
        for (const QString& v : a.keys())
            if (v.startsWith(QLatin1String("LC_")) || v == QLatin1String("LANG") ||
                v == QLatin1String("LANGUAGE"))
                a.remove(v);
        for (const QString& voce : ambiente)
            a.insert(voce.section(QLatin1Char('='), 0, 0), voce.section(QLatin1Char('='), 1));
        // Settings the child reads or writes stay in the temporary folder. It is also the folder
        // being listed, so anything written there may add rows; the child asks for at least two,
        // not exactly two.
        for (const QString& c : {QStringLiteral("HOME"), QStringLiteral("XDG_CONFIG_HOME"),
                                 QStringLiteral("XDG_DATA_HOME"), QStringLiteral("XDG_CACHE_HOME"),
                                 QStringLiteral("XDG_STATE_HOME")})
            a.insert(c, cartella.path());
        a.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

        QProcess p;
        p.setProcessEnvironment(a);
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("figlio"), cartella.path()});
        // Longer than the child's own 20 second limit, so a listing that never fills ends with the
        // child's output and not with this timeout.
        QVERIFY(p.waitForFinished(60000));
        const QByteArray errori = p.readAllStandardError();
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, errori.constData());
        // A name the child did not print reads back as an empty string, so a missing line fails
        // its comparison below.
        const QMap<QString, QString> visto = leggiRighe(p.readAllStandardOutput());

        QCOMPARE(visto.value("cartella"), QStringLiteral("Cartella"));
        QCOMPARE(visto.value("dimensione"), QStringLiteral("17 byte"));
        QCOMPARE(visto.value("data"), QStringLiteral("20/03/26 09:05"));
        QCOMPARE(visto.value("pulsanti"), QStringLiteral("&Sì|Annulla"));
        // Italian numbers: decimal comma, thousands in dots. Whether four digits are grouped
        // is the locale data's own choice, which changed between Qt versions ("1.234,5" in
        // 6.4, "1234,5" in 6.8): seven digits are grouped in both.
        QCOMPARE(visto.value("numero"), QStringLiteral("1.234.567,5"));
        QCOMPARE(visto.value("separatori"), QStringLiteral(",."));
        QCOMPARE(visto.value("predefinita"), QStringLiteral("it_IT"));
        // The environment itself is left as the user had it.
        const auto valore = [&](const char* nome) {
            // What the child should have seen: the row's value, or a dash if the row does not set
            // the variable. With only LANG=C, both LC_ALL and LANGUAGE are expected as a dash.
            for (const QString& voce : ambiente)
                if (voce.section(QLatin1Char('='), 0, 0) == QLatin1String(nome))
                    return voce.section(QLatin1Char('='), 1);
            return QStringLiteral("-");
        };
        QCOMPARE(visto.value("LC_ALL"), valore("LC_ALL"));
        QCOMPARE(visto.value("LANGUAGE"), valore("LANGUAGE"));
        if (!ctype.isEmpty())
            QCOMPARE(visto.value("ctype"), ctype);
    }

    // Every word of the print dialog, the parts the program hides and the tooltips included,
    // is Italian: none is still the text Qt wrote it in.
    void dialogoStampa()
    {
        // Without Qt's Italian catalogue its own texts would stay English, and the checks below
        // would fail for a reason outside the program.
        if (!app()->caricaTraduzioneQt())
            QSKIP("qtbase_it.qm is not installed (qt6-translations-l10n)");
        InstallaTraduzioniMancanti(*app());
        QPrinter stampante;
        QPrintDialog dialogo(&stampante);
        DialoghiQt::ConfiguraDialogoStampa(dialogo, QString());

        QStringList testi{dialogo.windowTitle()};
        // findChildren goes down the whole tree, hidden widgets included. Tab captions belong to
        // the QTabWidget and not to its pages, so they are read one by one.
        for (QWidget* w : dialogo.findChildren<QWidget*>()) {
            testi << w->toolTip();
            if (auto* b = qobject_cast<QAbstractButton*>(w))
                testi << b->text();
            else if (auto* l = qobject_cast<QLabel*>(w))
                testi << l->text();
            else if (auto* g = qobject_cast<QGroupBox*>(w))
                testi << g->title();
            else if (auto* t = qobject_cast<QTabWidget*>(w))
                for (int i = 0; i < t->count(); ++i)
                    testi << t->tabText(i);
        }
        // The mnemonic mark would spoil the whole-string matches below: "&Copies" is not "Copies".
        for (QString& t : testi)
            t.remove(QLatin1Char('&'));
        for (const char* inglese :
             {"Pages", "Double Sided Printing", "Off", "Long side binding", "Short side binding",
              "Print range", "Copies", "Options", "Collate", "Reverse", "Color", "Grayscale",
              "Cancel", "Properties", "Print"})
            QVERIFY2(!testi.contains(QLatin1String(inglese)), inglese);
        // filter() matches part of a text, unlike contains() on the list, so a long tooltip is
        // found by its first words.
        QVERIFY2(!testi.filter(QStringLiteral("Specify pages")).size(), "the page list's tooltip");
        // The absence of English alone would also hold for a dialog whose texts were empty or not
        // found; these words show that the Italian ones were really collected.
        for (const char* italiano : {"Pagine", "Stampa fronte/retro", "Disattivata",
                                     "Rilegatura sul lato lungo", "Rilegatura sul lato corto"})
            QVERIFY2(testi.contains(QString::fromUtf8(italiano)), italiano);
        QVERIFY(!testi.filter(QStringLiteral("Indica pagine o intervalli")).isEmpty());
    }
};

// The child is turned aside before the application object is made, because figlio() must set the
// language first and builds its own TApplication, of which a process can have only one. Other
// arguments go on to Qt Test as usual.
int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], "figlio") == 0)
        return figlio(argc, argv);
    TApplication app(argc, argv);
    TestLingua t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "test_lingua.moc"
