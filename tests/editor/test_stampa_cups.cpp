// The print command on a real printer: Qt's CUPS engine against a cupsd of the test's own,
// with queues that accept, refuse, hold or lose the job. Only the print dialog is answered by
// the test; everything after it is the program's own path.

#include "aiuti_finestra.h"
#include "cups_privato.h"

#include "editor/tanteprima.h"
#include "print/qt/stampa_qt.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace vendrisa;

class TestStampaCups : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void codaCheAccetta();
    void anteprimaComeLaCoda();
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

// The preview of a queue and what reaches that queue: File > Anteprima di stampa... on the
// queue, then Stampa from the preview, gives the queue as many pages as the preview showed,
// laid out in the queue's printable area.
void TestStampaCups::anteprimaComeLaCoda()
{
    Finestra w;
    // A card one page longer in the queue's printable area than on the whole sheet: the
    // paragraphs grow until the queue needs a third page where the sheet holds two.
    Scheda s;
    s.valore(Campo::ETitolo) = "Un lungo diario di bordo";
    const auto coda = DispositivoDiStampa(QStringLiteral("accetta"), QPageLayout());
    auto pagine = [](const Scheda& scheda, QPagedPaintDevice& misure) {
        return StampaImpaginata(scheda, misure, nullptr).Pagine();
    };
    const auto foglio = DispositivoDiStampa(QString(), QPageLayout());
    Righe& r = s.righe(Campo::MDescriz);
    for (int i = 1; i <= 200 && !(pagine(s, *coda) == 3 && pagine(s, *foglio) == 2); ++i) {
        r.push_back("Paragrafo " + std::to_string(i) +
                    " della descrizione: il lavoro della classe, giorno per giorno.");
        r.push_back("");
    }
    QCOMPARE(pagine(s, *coda), 3);
    QCOMPARE(pagine(s, *foglio), 2);
    w.f.impostaScheda(s);
    const auto fatti = cups_.lavori(QStringLiteral("accetta"), "completed").size();
    // A print of more than two pages is warned of, by the preview and by the print.
    w.dialoghi.risposte << Dialoghi::Risposta::Ok << Dialoghi::Risposta::Ok;
    int mostrate = 0;
    QString stampante;
    w.dialoghi.suAnteprima = [&](QDialog& d) {
        auto& a = static_cast<TAnteprima&>(d);
        const int i = a.CBStampante->findText(QStringLiteral("accetta"));
        if (i < 0)
            qFatal("the preview does not list the test's queue");
        // As the user picks it.
        a.CBStampante->setCurrentIndex(i);
        emit a.CBStampante->activated(i);
        a.show();
        if (!QTest::qWaitFor([&] { return a.pagine() > 0; }, 20000))
            qWarning("the preview laid nothing out in 20 s");
        mostrate = a.pagine();
        stampante = a.nomeStampante();
        return true;
    };
    w.dialoghi.suStampa = [&](QPrinter& p) {
        p.setOutputFormat(QPrinter::NativeFormat);
        return p.printerName() == QStringLiteral("accetta");
    };
    w.f.Anteprima1Click();
    QCOMPARE(w.dialoghi.errori, QStringList());
    QCOMPARE(stampante, QStringLiteral("accetta"));
    QCOMPARE(mostrate, 3);
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     return cups_.lavori(QStringLiteral("accetta"), "completed").size() ==
                            fatti + 1;
                 },
                 60000),
             qPrintable(cups_.lavori(QStringLiteral("accetta"), "all").join(u'\n') + u'\n' +
                        registro()));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {cups_.uscita(QStringLiteral("accetta"))});
    QVERIFY(info.waitForFinished(20000));
    const QString uscita = QString::fromUtf8(info.readAllStandardOutput());
    QVERIFY2(uscita.contains(QRegularExpression(QStringLiteral("\\nPages: +%1\\n").arg(mostrate))),
             qPrintable(uscita));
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
