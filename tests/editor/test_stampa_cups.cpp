// The print command on a real printer: Qt's CUPS engine against a cupsd of the test's own,
// with queues that accept, refuse, hold or lose the job. Only the print dialog is answered by
// the test; everything after it is the program's own path.

#include "aiuti_finestra.h"
#include "cups_privato.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryDir>

using namespace vendrisa;

class TestStampaCups : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void codaCheAccetta();
    void codaCheRifiuta();
    void codaFermaTieneIlLavoro();
    void codaSparitaDopoIlDialogo();
    void cupsdFermatoDopoIlDialogo(); // last: stops the test's cupsd

private:
    // Prints the window's card on coda, the dialog confirmed; dopoScelta runs once the
    // printer is chosen, before the print goes out.
    void stampaSu(Finestra& w, const QString& coda, const std::function<void()>& dopoScelta = {});

    // cupsd's log, for a failure's message.
    QString registro() const
    {
        QFile f(cups_.percorso("log/error_log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    CupsPrivato cups_;
    QTemporaryDir casa_;
};

void TestStampaCups::initTestCase()
{
    // Before anything loads libcups: it reads the server and the user's options once.
    QVERIFY(casa_.isValid());
    qputenv("HOME", QFile::encodeName(casa_.path()));
    if (!cups_.avvia())
        QSKIP(qPrintable(
            QStringLiteral("SALTATO: cupsd privato non avviato (%1)").arg(cups_.errore())));
    qputenv("CUPS_SERVER", QFile::encodeName(cups_.socket()));
    qputenv("LC_ALL", "C"); // cupsd's messages in English, whatever the machine speaks
    for (const char* coda : {"accetta", "rifiuta", "ferma", "sparita"})
        QVERIFY2(cups_.aggiungiCoda(QString::fromLatin1(coda)), qPrintable(cups_.errore()));
    QCOMPARE(cups_.comando(QStringLiteral("cupsreject"), {"rifiuta"}).first, 0);
    QCOMPARE(cups_.comando(QStringLiteral("cupsdisable"), {"ferma"}).first, 0);
    QVERIFY2(QPrinterInfo::availablePrinterNames().contains(QStringLiteral("accetta")),
             qPrintable(QPrinterInfo::availablePrinterNames().join(u' ')));
}

void TestStampaCups::cleanupTestCase()
{
    cups_.ferma();
}

void TestStampaCups::stampaSu(Finestra& w, const QString& coda,
                              const std::function<void()>& dopoScelta)
{
    w.dialoghi.suStampa = [&](QPrinter& p) {
        p.setOutputFormat(QPrinter::NativeFormat);
        p.setPrinterName(coda);
        if (p.printerName() != coda)
            qFatal("the print dialog's printer was not taken");
        if (dopoScelta)
            dopoScelta();
        return true;
    };
    w.f.Stampa1Click();
}

void TestStampaCups::codaCheAccetta()
{
    Finestra w;
    w.f.ETitolo->setText(QStringLiteral("Il giornalino di classe"));
    stampaSu(w, QStringLiteral("accetta"));
    QCOMPARE(w.dialoghi.errori, QStringList());
    // The job reaches the file: device through the PDF driver (inside the driver's PJL).
    const QString uscita = cups_.uscita(QStringLiteral("accetta"));
    QVERIFY2(QTest::qWaitFor(
                 [&] { return cups_.lavori(QStringLiteral("accetta"), "completed").size() == 1; },
                 60000),
             qPrintable(cups_.lavori(QStringLiteral("accetta"), "all").join(u'\n') + u'\n' +
                        registro()));
    QCOMPARE(cups_.lavori(QStringLiteral("accetta")), QStringList());
    QFile pdf(uscita);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.readAll().contains("%PDF-"));
    QProcess testo;
    testo.start(QStringLiteral("pdftotext"), {uscita, QStringLiteral("-")});
    QVERIFY(testo.waitForFinished(20000));
    QVERIFY(QString::fromUtf8(testo.readAllStandardOutput())
                .contains(QStringLiteral("Il giornalino di classe")));
}

void TestStampaCups::codaCheRifiuta()
{
    Finestra w;
    w.f.ENomes->setText(QStringLiteral("Verdi"));
    stampaSu(w, QStringLiteral("rifiuta"));
    QCOMPARE(w.dialoghi.errori,
             QStringList{QStringLiteral("La stampante \"rifiuta\" non accetta lavori: "
                                        "Destination \"rifiuta\" is not accepting jobs.")});
    QCOMPARE(cups_.lavori(QStringLiteral("rifiuta"), "all"), QStringList());
    // The card is as it was.
    QCOMPARE(w.f.ENomes->text(), QStringLiteral("Verdi"));
    QCOMPARE(w.f.Status3->text(), QStringLiteral("MOD"));
}

void TestStampaCups::codaFermaTieneIlLavoro()
{
    // A stopped queue keeps the job until it starts again: nothing to report.
    Finestra w;
    stampaSu(w, QStringLiteral("ferma"));
    QCOMPARE(w.dialoghi.errori, QStringList());
    QCOMPARE(cups_.lavori(QStringLiteral("ferma")).size(), 1);
    QVERIFY(!QFile::exists(cups_.uscita(QStringLiteral("ferma"))) ||
            QFile(cups_.uscita(QStringLiteral("ferma"))).size() == 0);

    // Holding the one job it may hold, the queue takes no second one: cupsd's reason.
    stampaSu(w, QStringLiteral("ferma"));
    QCOMPARE(w.dialoghi.errori,
             QStringList{QStringLiteral("Impossibile inviare la stampa alla stampante \"ferma\": "
                                        "Quota limit reached.")});
    QCOMPARE(cups_.lavori(QStringLiteral("ferma")).size(), 1);
}

void TestStampaCups::codaSparitaDopoIlDialogo()
{
    // The queue is deleted while the dialog is open: the print cannot go anywhere.
    Finestra w;
    stampaSu(w, QStringLiteral("sparita"), [&] {
        QCOMPARE(cups_.comando(QStringLiteral("lpadmin"), {"-x", "sparita"}).first, 0);
    });
    QCOMPARE(w.dialoghi.errori,
             QStringList{QStringLiteral("La stampante \"sparita\" non \u00e8 disponibile.")});
}

void TestStampaCups::cupsdFermatoDopoIlDialogo()
{
    Finestra w;
    // cupsd stops while the dialog is open: Qt no longer finds the printer.
    stampaSu(w, QStringLiteral("accetta"), [&] { cups_.ferma(); });
    QCOMPARE(w.dialoghi.errori,
             QStringList{QStringLiteral("La stampante \"accetta\" non \u00e8 disponibile.")});
}

QTEST_MAIN(TestStampaCups)
#include "test_stampa_cups.moc"
