// The print preview against the print itself: for the same printer and paper it shows the
// pages the print gives, line for line; it lays the card out once however often it repaints,
// and says once that the card runs past two sides.

#include "aiuti_finestra.h"
#include "contenuto_pdf.h"
#include "scheda_di_prova.h"

#include "editor/tanteprima.h"
#include "print/qt/stampa_qt.h"
#include "print/qt/superficie_qt.h"

#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPdfWriter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QToolButton>

using namespace vendrisa;

namespace
{

QByteArray Leggi(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A card of one-line paragraphs and one long one, which a narrower printable area breaks
// elsewhere: two sides on a whole A4 sheet, three on a smaller printable area.
Scheda SchedaLunga(int paragrafi)
{
    Scheda s = SchedaCompleta();
    std::string lungo;
    for (int i = 0; i < 40; ++i)
        lungo += "parola" + std::to_string(i) + " ";
    s.righe(Campo::MCommenti) = {lungo};
    auto& righe = s.righe(Campo::MDescriz);
    righe.clear();
    for (int i = 1; i <= paragrafi; ++i) {
        righe.push_back("Paragrafo " + std::to_string(i) +
                        " della descrizione: il lavoro della classe, giorno per giorno.");
        righe.push_back("");
    }
    return s;
}

// A PDF printer standing in for a print queue: the queue's paper, its printable area as the
// page margins, the resolution of every print.
std::unique_ptr<QPrinter> Coda(const QPageSize& carta, const QMarginsF& margini)
{
    auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    p->setOutputFormat(QPrinter::PdfFormat);
    p->setResolution(RisoluzioneStampa);
    p->setPageLayout(QPageLayout(carta, QPageLayout::Portrait, margini, QPageLayout::Millimeter));
    return p;
}

bool Disegnata(TAnteprima& a)
{
    return QTest::qWaitFor([&] { return a.vista()->pageCount() > 0; });
}

} // namespace

class TestAnteprima : public QObject
{
    Q_OBJECT
private slots:
    void pagineComeLaStampa_data();
    void pagineComeLaStampa();
    void impaginataUnaVoltaAvvisoUnaVolta();
    void senzaStampanteIlPdfSuA4();
    void partedallUltimaScelta();
    void stampaDallAnteprima();

private:
    QString percorso(const char* nome) const
    {
        return cartella_.filePath(QString::fromLatin1(nome));
    }
    QTemporaryDir cartella_;
};

void TestAnteprima::pagineComeLaStampa_data()
{
    QTest::addColumn<QPageSize>("carta");
    QTest::addColumn<QMarginsF>("margini"); // millimetres
    QTest::addColumn<int>("pagine");
    QTest::newRow("nominal: a queue whose printable area is the whole A4 sheet")
        << QPageSize(QPageSize::A4) << QMarginsF() << 2;
    QTest::newRow("nominal: a PDF queue with 3.5 mm margins")
        << QPageSize(QPageSize::A4) << QMarginsF(3.5, 3.5, 3.5, 3.5) << 2;
    QTest::newRow("nominal: a duplex queue on Letter, 6.35 and 12.7 mm margins")
        << QPageSize(QPageSize::Letter) << QMarginsF(6.35, 12.7, 6.35, 12.7) << 3;
}

// The preview's pages are the print's on the same device: as many, drawing the same lines; and
// the whole A4 sheet gives the pages of a print to a file.
void TestAnteprima::pagineComeLaStampa()
{
    QFETCH(QPageSize, carta);
    QFETCH(QMarginsF, margini);
    QFETCH(int, pagine);
    const Scheda scheda = SchedaLunga(75);

    const QString stampata = percorso("stampata.pdf");
    auto coda = Coda(carta, margini);
    coda->setOutputFileName(stampata);
    StampaSuDispositivo(scheda, *coda, nullptr);
    const auto pagineStampate = test::ContenutiPagine(Leggi(stampata).toStdString());
    QCOMPARE(int(pagineStampate.size()), pagine);

    FakeDialoghi dialoghi;
    dialoghi.risposte << Dialoghi::Risposta::Ok;
    TAnteprima anteprima(scheda, dialoghi, nullptr);
    anteprima.mostraDispositivo(Coda(carta, margini));
    anteprima.show();
    QVERIFY(Disegnata(anteprima));
    QCOMPARE(anteprima.vista()->pageCount(), pagine);
    QCOMPARE(anteprima.pagine(), pagine);
    QTRY_COMPARE(anteprima.LPagine->text(), QStringLiteral("Pagine: %1").arg(pagine));

    // What the preview draws, sent to a file by the preview itself.
    const QString mostrata = percorso("mostrata.pdf");
    auto* dispositivo = const_cast<QPrinter*>(&anteprima.dispositivo());
    dispositivo->setOutputFileName(mostrata);
    anteprima.vista()->print();
    const auto pagineMostrate = test::ContenutiPagine(Leggi(mostrata).toStdString());
    QCOMPARE(pagineMostrate.size(), pagineStampate.size());
    for (size_t i = 0; i < pagineStampate.size(); ++i)
        QVERIFY2(pagineMostrate[i] == pagineStampate[i],
                 qPrintable(QStringLiteral("page %1 differs").arg(i + 1)));

    // The warning from the preview exactly when the print gives one.
    QTRY_COMPARE(dialoghi.domande.size(), pagine > 2 ? 1 : 0);
    if (pagine > 2) {
        QCOMPARE(dialoghi.domande[0].titolo, QStringLiteral("AVVISO"));
        QCOMPARE(dialoghi.domande[0].testo, QStringLiteral("Attenzione: la scheda supera le due "
                                                           "facciate, si prega di ridurre."));
    }
    // A print to a file is laid out on the whole sheet of its paper.
    if (margini.isNull()) {
        DocumentoPdf file(nullptr, QPageLayout(carta, QPageLayout::Portrait, QMarginsF()));
        file.Aggiungi(scheda);
        QCOMPARE(file.Pagine(), pagine);
    }
}

// Repaints, zooms and a new size redraw the layout made once; the warning came once.
void TestAnteprima::impaginataUnaVoltaAvvisoUnaVolta()
{
    FakeDialoghi dialoghi;
    dialoghi.risposte << Dialoghi::Risposta::Ok << Dialoghi::Risposta::Ok;
    TAnteprima anteprima(SchedaLunga(90), dialoghi, nullptr);
    anteprima.mostraDispositivo(Coda(QPageSize(QPageSize::A4), QMarginsF()));
    anteprima.show();
    QVERIFY(Disegnata(anteprima));
    QCOMPARE(anteprima.pagine(), 3);
    QTRY_COMPARE(dialoghi.domande.size(), 1);
    for (int i = 0; i < 3; ++i) {
        anteprima.vista()->updatePreview();
        anteprima.Ingrandisci->click();
        anteprima.Riduci->click();
        anteprima.resize(anteprima.size() + QSize(40, 30));
        QCoreApplication::processEvents();
    }
    QCOMPARE(anteprima.vista()->pageCount(), 3);
    QCOMPARE(anteprima.impaginazioni(), 1);
    QTest::qWait(50); // a warning queued by a repaint would have come by now
    QCOMPARE(dialoghi.domande.size(), 1);

    // Another paper is another layout, still without a second warning.
    anteprima.mostraDispositivo(
        Coda(QPageSize(QPageSize::Letter), QMarginsF(6.35, 12.7, 6.35, 12.7)));
    QTRY_COMPARE(anteprima.impaginazioni(), 2);
    QTRY_COMPARE(anteprima.vista()->pageCount(), 3);
    QTest::qWait(50);
    QCOMPARE(dialoghi.domande.size(), 1);
}

void TestAnteprima::senzaStampanteIlPdfSuA4()
{
    if (!QPrinterInfo::defaultPrinter().isNull())
        QSKIP("this system has a default printer");
    FakeDialoghi dialoghi;
    TAnteprima anteprima(SchedaCompleta(), dialoghi, nullptr);
    QCOMPARE(anteprima.nomeStampante(), QString());
    QCOMPARE(anteprima.CBStampante->currentText(), QStringLiteral("Stampa su file (PDF)"));
    QCOMPARE(anteprima.CBCarta->currentText(), QPageSize(QPageSize::A4).name());
    QCOMPARE(anteprima.dispositivo().outputFormat(), QPrinter::PdfFormat);
    QCOMPARE(anteprima.dispositivo().resolution(), RisoluzioneStampa);
    QVERIFY(anteprima.dispositivo().pageLayout().margins().isNull());
    QBuffer nulla;
    QPdfWriter pdf(&nulla);
    PreparaPdf(pdf);
    QCOMPARE(anteprima.dispositivo().width(), pdf.width());
    QCOMPARE(anteprima.dispositivo().height(), pdf.height());
}

// A print to a file on Letter before: the preview starts there, on the whole sheet.
void TestAnteprima::partedallUltimaScelta()
{
    QPrinter ultima(QPrinter::HighResolution);
    ultima.setOutputFormat(QPrinter::PdfFormat);
    ultima.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                     QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter));
    FakeDialoghi dialoghi;
    TAnteprima anteprima(SchedaCompleta(), dialoghi, &ultima);
    QCOMPARE(anteprima.nomeStampante(), QString());
    QVERIFY(anteprima.dispositivo().pageLayout().pageSize().isEquivalentTo(
        QPageSize(QPageSize::Letter)));
    QVERIFY(anteprima.dispositivo().pageLayout().margins().isNull());
    QCOMPARE(anteprima.CBCarta->currentText(), QPageSize(QPageSize::Letter).name());
}

// The menu entry opens the preview on the card shown; printing from it runs the print command,
// whose dialog opens on the printer and paper the preview showed.
void TestAnteprima::stampaDallAnteprima()
{
    Finestra w;
    QVERIFY(w.mostra());
    w.f.impostaScheda(SchedaCompleta());
    QVERIFY(w.f.Anteprima1);
    QCOMPARE(w.f.Anteprima1->text(), QStringLiteral("An&teprima di stampa..."));
    int pagineViste = 0;
    w.dialoghi.suAnteprima = [&](QDialog& d) {
        auto& a = static_cast<TAnteprima&>(d);
        a.show();
        if (!Disegnata(a))
            return false;
        pagineViste = a.vista()->pageCount();
        // Letter for a file.
        a.CBStampante->setCurrentIndex(a.CBStampante->findData(QString()));
        emit a.CBStampante->activated(a.CBStampante->currentIndex());
        const int letter = a.CBCarta->findText(QPageSize(QPageSize::Letter).name());
        a.CBCarta->setCurrentIndex(letter);
        emit a.CBCarta->activated(letter);
        return true;
    };
    QPageLayout vista;
    w.dialoghi.suStampa = [&](QPrinter& p) {
        vista = p.pageLayout();
        return false;
    };
    w.f.Anteprima1->trigger();
    QCOMPARE(w.dialoghi.anteprime, 1);
    QCOMPARE(pagineViste, 1);
    QCOMPARE(w.dialoghi.stampe, 1);
    QVERIFY(vista.pageSize().isEquivalentTo(QPageSize(QPageSize::Letter)));
    QVERIFY(w.dialoghi.errori.isEmpty());

    // Closed without printing: nothing printed.
    w.dialoghi.suAnteprima = nullptr;
    w.f.Anteprima1->trigger();
    QCOMPARE(w.dialoghi.anteprime, 2);
    QCOMPARE(w.dialoghi.stampe, 1);
}

QTEST_MAIN(TestAnteprima)
#include "test_anteprima.moc"
