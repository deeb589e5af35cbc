// The editor's print command against vd4 pdf: the memo lines vd4 computes are the memo's own
// after Open, a print to a file draws what vd4 pdf draws, failures are reported and leave the
// old file, and the dialog offers only what the print-out honours.

#include "aiuti_finestra.h"
#include "contenuto_pdf.h"
#include "scheda_di_prova.h"

#include "app/dialoghi_qt.h"
#include "card/formato.h"
#include "card/qt/testo_qt.h"
#include "cli/comandi.h"
#include "editor/widgets/tmemo.h"
#include "operazioni_guaste.h"
#include "print/qt/righe_memo.h"
#include "print/qt/stampa_qt.h"
#include "print/qt/superficie_qt.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>

#include <cerrno>
#include <sstream>

using namespace vendrisa;

// Needed so that Righe can be a test data column: addColumn and QFETCH carry values as QVariant
// and look the type up by its metatype.
Q_DECLARE_METATYPE(vendrisa::Righe)

namespace
{

// A file that can't be opened gives an empty array, the same as an empty file, so tests that
// compare contents also check somewhere that there is something to compare.
QByteArray Leggi(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY returns only from this helper when it fails: the test is marked as failed, but the
// caller goes on to its next statement.
void Scrivi(const QString& file, const QByteArray& dati)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(dati);
}

std::vector<std::string> Pagine(const QString& file)
{
    return test::ContenutiPagine(Leggi(file).toStdString());
}

// Every word of each page with its box, through pdftotext: what is drawn where, whatever the
// numbering of the glyphs in the embedded font (which follows the order of first use).
std::vector<QStringList> ParolePagine(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    // When the program isn't installed waitForFinished returns false, so the result is empty just
    // as for a non-zero exit code; copieSuFile takes an empty result as a reason to skip.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    std::vector<QStringList> pagine;
    for (const QString& riga : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n')) {
        // Each page opens a new list even if no word follows, so the number of lists is the number
        // of pages. Anything before the first page is dropped.
        if (riga.trimmed().startsWith(QLatin1String("<page")))
            pagine.emplace_back();
        else if (riga.trimmed().startsWith(QLatin1String("<word")) && !pagine.empty())
            pagine.back() << riga.trimmed();
    }
    return pagine;
}

// The lines Qt's own layout of the memo shows, once the memo is on screen.
Righe RigheMostrate(TMemo* memo)
{
    Righe out;
    QAbstractTextDocumentLayout* layout = memo->document()->documentLayout();
    for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next()) {
        layout->blockBoundingRect(b); // lays the block out
        const QTextLayout* l = b.layout();
        for (int i = 0; i < l->lineCount(); ++i) {
            const QTextLine riga = l->lineAt(i);
            // The line is cut out of the block by start and length without trimming, so blanks
            // left at a wrap take part in the comparison. The conversion to Windows-1252 gives the
            // same bytes a card holds.
            out.push_back(ACp1252(b.text().mid(riga.textStart(), riga.textLength())).value());
        }
    }
    // A final empty block is not a line of the memo. Only one is removed: "a", "", "" becomes "a",
    // "", and an empty document, which still has one block, becomes no lines at all.
    if (!out.empty() && out.back().empty())
        out.pop_back();
    return out;
}

// Numbers the words so that no two stretches of the text are alike and a shifted wrap shows up. It
// stops at the first whole word that reaches the length, so the result can be longer: "ab" with 5
// gives "ab0 ab1 ", 8 characters ending in a blank.
std::string Ripeti(const std::string& parola, size_t lunghezza)
{
    std::string r;
    for (int i = 0; r.size() < lunghezza; ++i)
        r += parola + std::to_string(i) + " ";
    return r;
}

// Looks for the name among the files mapped into this process, as Linux lists them. If the list
// can't be read the answer is false.
bool CaricatoInMemoria(const char* nome)
{
    QFile mappe(QStringLiteral("/proc/self/maps"));
    return mappe.open(QIODevice::ReadOnly) && mappe.readAll().contains(nome);
}

} // namespace

// Qt Test runs the private slots in the order of declaration and calls a slot once for each row of
// its _data function. All the tests share one process and one temporary folder, so what an earlier
// test loads or writes is still there for the later ones.
class TestStampaEditor : public QObject
{
    Q_OBJECT
private slots:
    void stampantePreparataAlPrimoUso(); // first: no other test may have printed before
    void righeMemoComeVd4_data();
    void righeMemoComeVd4();
    void stampaSuFileUgualeAVd4();
    void copieSuFile_data();
    void copieSuFile();
    void cartaSceltaPerIlFile();
    void stampaFallitaPoiRiuscita_data();
    void stampaFallitaPoiRiuscita();
    void dialogoSenzaIntervalloDiPagine();
    void stampanteNuovaConLeScelte();

private:
    // The same name gives the same path in every row of a test, so a later row overwrites the
    // files of the one before.
    QString percorso(const char* nome) const
    {
        return cartella_.filePath(QString::fromLatin1(nome));
    }
    QTemporaryDir cartella_;
};

// The strings hold Windows-1252 bytes. A hex escape takes in every hex digit that follows it, so
// the letter after "\xad" must not be one of a to f: "\xadtre" works because t is not a hex digit.
void TestStampaEditor::righeMemoComeVd4_data()
{
    QTest::addColumn<Righe>("righe");
    QTest::newRow("nominal: short lines and a paragraph end") << Righe{"Uno", "due", "", "tre"};
    QTest::newRow("nominal: one long line written by another program")
        << Righe{Ripeti("laboratorio", 3000)};
    // With no blank to break at, the line has to be broken inside the word.
    QTest::newRow("robustness: a word wider than the memo") << Righe{std::string(300, 'W'), "dopo"};
    QTest::newRow("robustness: runs of blanks at the wraps")
        << Righe{Ripeti("due  spazi", 800), "   rientro"};
    QTest::newRow("robustness: tab and soft hyphen") << Righe{Ripeti("uno\tdue\xadtre", 600)};
    QTest::newRow("robustness: accented letters and symbols")
        << Righe{Ripeti("citt\xe0 perch\xe9 \x80 \x93virgolette\x94", 700)};
    QTest::newRow("robustness: only empty lines") << Righe{"", "", ""};
}

void TestStampaEditor::righeMemoComeVd4()
{
    QFETCH(Righe, righe);
    for (Campo c : {Campo::MDescriz, Campo::MHardware, Campo::MCommenti}) {
        Scheda s;
        s.righe(c) = righe;
        const QString file = percorso("memo.vd4");
        ScriviScheda(file.toStdString(), s);
        const RisultatoLettura letto = LeggiScheda(file.toStdString());
        QVERIFY(letto.ok());
        // The expected lines are worked out from the card as read back from the file, which is
        // what the window will open too, not from the one built in memory.
        const Righe stampate = SchedaDopoApertura(letto.scheda).righe(c);

        Finestra w;
        QVERIFY(w.mostra());
        // The name has to be queued before the action is triggered, because Open asks for it while
        // it runs.
        w.dialoghi.nomi << file;
        w.f.Apri1->trigger();
        auto* memo = static_cast<TMemo*>(w.f.campo(c));
        QCOMPARE(memo->righe(), stampate);

        // The memo on screen: its geometry is the one vd4 assumes, and Qt's own layout breaks
        // the lines where the shared function does.
        w.mostraCampo(memo);
        QVERIFY(QTest::qWaitForWindowExposed(memo));
        // The width, font, margin and wrap mode are compared before the lines, so that a
        // difference in geometry is reported as such and not as a puzzling difference in the
        // wraps.
        QCOMPARE(memo->viewport()->width(), LarghezzaMemoFinestraNuova);
        QCOMPARE(memo->document()->defaultFont(), CarattereMemo());
        QCOMPARE(memo->document()->documentMargin(), GeometriaMemoFinestraNuova().margine);
        QCOMPARE(memo->document()->defaultTextOption().wrapMode(),
                 GeometriaMemoFinestraNuova().opzione.wrapMode());
        const Righe mostrate = RigheMostrate(memo);
        // The loop below indexes both lists with one counter, so the lengths must agree first.
        QCOMPARE(mostrate.size(), stampate.size());
        for (size_t i = 0; i < stampate.size(); ++i)
            QCOMPARE(mostrate[i], stampate[i]);
    }
}

void TestStampaEditor::stampaSuFileUgualeAVd4()
{
    Scheda s = SchedaCompleta();
    s.valore(Campo::ETitolo) = "Titolo\tcon tab e trattino\xad facoltativo";
    // The long paragraph has to wrap many times and helps to carry the print-out past the first
    // page, which the check on the number of pages below requires.
    s.righe(Campo::MDescriz).push_back(Ripeti("riga lunga di un altro programma", 4500));
    s.righe(Campo::MCommenti).push_back("uno\tdue\xadtre");
    const QString file = percorso("scheda.vd4");
    ScriviScheda(file.toStdString(), s);

    cli::OpzioniPdf o;
    o.file = {file.toStdString()};
    o.uscita = percorso("vd4.pdf").toStdString();
    std::ostringstream err;
    QCOMPARE(cli::ComandoPdf(o, err), cli::EsitoOk);

    Finestra w;
    QVERIFY(w.mostra());
    w.dialoghi.nomi << file;
    w.f.Apri1->trigger();
    // Replies ready for the questions the print may ask; how many were really asked is checked at
    // the end.
    w.dialoghi.risposte << Dialoghi::Risposta::Ok << Dialoghi::Risposta::Ok;
    // Plays the user in the print dialog: it gets the printer, makes the choices on it and returns
    // true to accept.
    w.dialoghi.suStampa = [&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(percorso("editor.pdf"));
        // vd4's paper; the dialog's default follows the locale (Letter in the United States).
        p.setPageSize(QPageSize(QPageSize::A4));
        p.setPageOrientation(QPageLayout::Portrait);
        return true;
    };
    w.f.Stampa1Click();
    QVERIFY2(w.dialoghi.errori.isEmpty(), qPrintable(w.dialoghi.errori.join(u'\n')));

    const auto vd4 = Pagine(percorso("vd4.pdf"));
    const auto editor = Pagine(percorso("editor.pdf"));
    // Two pages at least, so the page break is compared too and two unreadable files can't pass as
    // equal.
    QVERIFY(vd4.size() >= 2);
    QCOMPARE(editor.size(), vd4.size());
    for (size_t i = 0; i < vd4.size(); ++i)
        QVERIFY2(editor[i] == vd4[i], qPrintable(QStringLiteral("page %1 differs").arg(i + 1)));
    // The same embedded fonts, byte for byte, and the same structure; only vd4 gives the
    // document a title.
    const std::string strutturaVd4 = test::FontEStruttura(Leggi(percorso("vd4.pdf")).toStdString());
    // The two searches make sure that the extract really contains fonts and structure; without
    // them two empty extracts would compare equal.
    QVERIFY(strutturaVd4.find("/FontFile2") != std::string::npos);
    QVERIFY(strutturaVd4.find("/StructTreeRoot: <</K") != std::string::npos);
    QVERIFY(test::FontEStruttura(Leggi(percorso("editor.pdf")).toStdString()) == strutturaVd4);
    // The same answer to "does it fit two sides": the warning from both or from neither.
    QCOMPARE(w.dialoghi.domande.size(), err.str().empty() ? 0 : 1);
}

void TestStampaEditor::copieSuFile_data()
{
    QTest::addColumn<int>("copie");
    QTest::addColumn<bool>("fascicolate");
    QTest::addColumn<bool>("inversa");
    QTest::addColumn<QList<int>>("ordine"); // pages of the single print-out, from 1
    QTest::newRow("nominal: one copy") << 1 << true << false << QList<int>{1, 2, 3};
    QTest::newRow("nominal: three collated copies")
        << 3 << true << false << QList<int>{1, 2, 3, 1, 2, 3, 1, 2, 3};
    // Without collation every page is repeated before the next one comes: 1, 1, 2, 2, 3, 3.
    QTest::newRow("nominal: two copies not collated")
        << 2 << false << false << QList<int>{1, 1, 2, 2, 3, 3};
    QTest::newRow("nominal: last page first") << 1 << true << true << QList<int>{3, 2, 1};
    // The order is reversed inside each copy, and the copies still follow one another whole.
    QTest::newRow("nominal: two collated copies, last page first")
        << 2 << true << true << QList<int>{3, 2, 1, 3, 2, 1};
}

// What the dialog offers for copies holds in a file too; the card is laid out once, so the
// third-page warning comes once.
void TestStampaEditor::copieSuFile()
{
    QFETCH(int, copie);
    QFETCH(bool, fascicolate);
    QFETCH(bool, inversa);
    QFETCH(QList<int>, ordine);
    Scheda s = SchedaCompleta();
    // Text and empty lines alternate, giving 80 short paragraphs, enough to take the card to the
    // three pages checked below.
    for (int i = 0; i < 160; ++i)
        s.righe(Campo::MHardware).push_back(i % 2 ? "" : "Un paragrafo di una riga");
    Finestra w;
    w.f.impostaScheda(s);
    w.dialoghi.risposte << Dialoghi::Risposta::Ok << Dialoghi::Risposta::Ok;
    // The single print-out is the reference and must come first: the printer keeps its settings
    // between prints, so copies and order set earlier would carry over into it.
    w.dialoghi.suStampa = [&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(percorso("una.pdf"));
        return true;
    };
    w.f.Stampa1Click();
    w.dialoghi.suStampa = [&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(percorso("copie.pdf"));
        p.setCopyCount(copie);
        p.setCollateCopies(fascicolate);
        p.setPageOrder(inversa ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);
        return true;
    };
    w.f.Stampa1Click();
    QVERIFY(w.dialoghi.errori.isEmpty());
    QCOMPARE(w.dialoghi.domande.size(), 2); // one third-page warning for each print
    const auto una = ParolePagine(percorso("una.pdf"));
    // Words are compared instead of the raw page contents because printing the last page first
    // changes the order in which glyphs are first used, and with it their numbers in the font.
    const auto stampate = ParolePagine(percorso("copie.pdf"));
    if (una.empty())
        QSKIP("pdftotext not available");
    QCOMPARE(una.size(), size_t(3));
    QCOMPARE(stampate.size(), size_t(ordine.size()));
    // Each printed page is looked up in the reference, with page numbers from 1 turned into
    // indexes from 0. For "last page first" the first sheet has ordine 3 and must equal una[2].
    for (qsizetype i = 0; i < ordine.size(); ++i)
        QVERIFY2(stampate[size_t(i)] == una[size_t(ordine[i] - 1)],
                 qPrintable(QStringLiteral("page %1").arg(i + 1)));
}

// The paper chosen in the dialog; the resolution and the absence of page margins stay.
void TestStampaEditor::cartaSceltaPerIlFile()
{
    Finestra w;
    w.f.impostaScheda(SchedaCompleta());
    w.dialoghi.suStampa = [&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(percorso("letter.pdf"));
        p.setPageSize(QPageSize(QPageSize::Letter));
        // Margins are asked for on purpose: the print must come out as if they had not been.
        p.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
        return true;
    };
    w.f.Stampa1Click();
    QVERIFY(w.dialoghi.errori.isEmpty());
    const auto pagine = test::DimensioniPagine(Leggi(percorso("letter.pdf")).toStdString());
    QCOMPARE(pagine.size(), size_t(1));
    // Letter is 8.5 by 11 inches, which at 72 points to the inch is 612 by 792; less than one
    // point of difference is accepted for rounding.
    QVERIFY(qAbs(pagine[0].first - 612) < 1 && qAbs(pagine[0].second - 792) < 1);
    // Without margins the heading is centred on the whole sheet, as in vd4 pdf.
    DocumentoPdf letter(
        nullptr, QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF()));
    // The reference is drawn straight by DocumentoPdf, without the window or a printer, and its
    // bytes are parsed from memory once Chiudi has completed the document.
    letter.Aggiungi(SchedaCompleta());
    QVERIFY(Pagine(percorso("letter.pdf")) == test::ContenutiPagine(letter.Chiudi()));
}

void TestStampaEditor::stampaFallitaPoiRiuscita_data()
{
    QTest::addColumn<QString>("operazione"); // of the safe save; "" for a missing folder
    QTest::addColumn<int>("errnoGuasto");
    QTest::addColumn<QString>("messaggio");
    QTest::newRow("robustness: folder missing") << QString() << 0 << "File not found.";
    QTest::newRow("robustness: disk full on a write")
        << QStringLiteral("scrivi") << ENOSPC << "Disk full.";
    QTest::newRow("robustness: I/O error on a write")
        << QStringLiteral("scrivi") << EIO << "I/O error 29";
    QTest::newRow("robustness: I/O error on the flush")
        << QStringLiteral("sincronizza") << EIO << "I/O error 29";
    // Here the new contents have already been written when the failure comes, and the old file
    // must still be the one found at the target.
    QTest::newRow("robustness: quota exceeded on the rename")
        << QStringLiteral("rinomina") << EDQUOT << "Disk full.";
}

// The old PDF stays whole, the failure is reported with the system's message, and the next
// print works.
void TestStampaEditor::stampaFallitaPoiRiuscita()
{
    QFETCH(QString, operazione);
    QFETCH(int, errnoGuasto);
    QFETCH(QString, messaggio);
    const QString buono = percorso("buono.pdf");
    const QString bersaglio =
        operazione.isEmpty() ? percorso("manca/stampa.pdf") : percorso("stampa.pdf");
    if (!operazione.isEmpty())
        Scrivi(bersaglio, "vecchio");

    Finestra w;
    w.f.impostaScheda(SchedaCompleta());
    // The hook captures this by reference, so changing it later sends the next print to another
    // file without replacing the hook.
    QString uscita = bersaglio;
    w.dialoghi.suStampa = [&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(uscita);
        return true;
    };
    {
        // The faulty operations last only for this block, so the prints after it use the real
        // ones. They are declared before the substitution because locals are destroyed in reverse
        // order, and the substitution must go first.
        OperazioniConGuasto guasti;
        if (!operazione.isEmpty())
            guasti.preparaPerNome(operazione.toStdString(), errnoGuasto);
        SostituzioneOperazioni sostituzione(guasti);
        w.f.Stampa1Click();
        // Proves that the print went through the prepared operation; otherwise the row would say
        // nothing about that failure.
        QVERIFY(operazione.isEmpty() || guasti.guastoAvvenuto());
    }
    QCOMPARE(w.dialoghi.errori.size(), 1);
    // Only the beginning of the message is fixed; on a mismatch the whole text is shown.
    QVERIFY2(w.dialoghi.errori[0].startsWith(messaggio), qPrintable(w.dialoghi.errori[0]));
    if (!operazione.isEmpty())
        QCOMPARE(Leggi(bersaglio), QByteArray("vecchio"));
    else
        QVERIFY(!QFile::exists(bersaglio));

    uscita = buono;
    w.f.Stampa1Click();
    // The list of errors is never cleared, so still one entry means the second print added none.
    QCOMPARE(w.dialoghi.errori.size(), 1);
    // A window that has never seen a failure gives the reference, so anything left over from the
    // failed print would show as a difference.
    Finestra nuova;
    nuova.f.impostaScheda(SchedaCompleta());
    nuova.dialoghi.suStampa = [&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(percorso("nuova.pdf"));
        return true;
    };
    nuova.f.Stampa1Click();
    QVERIFY(!Pagine(buono).empty());
    QVERIFY(Pagine(buono) == Pagine(percorso("nuova.pdf")));
}

// The printing libraries are loaded by the first print, not by the window; the dialog's
// choices are kept from one print to the next.
void TestStampaEditor::stampantePreparataAlPrimoUso()
{
    Finestra w;
    QVERIFY(w.mostra());
    // Checked after the window has been shown, so neither building nor showing it may load the
    // library. The check is on the whole process, which is why this test has to run first.
    QVERIFY(!CaricatoInMemoria("libcups"));
    QList<QPrinter*> stampanti;
    int copieViste = 0;
    w.dialoghi.suStampa = [&](QPrinter& p) {
        stampanti << &p;
        // Read before the count is changed, so the first call sees the default 1 and the second
        // sees the 2 left by the first, even though the hook returned false.
        copieViste = p.copyCount();
        p.setCopyCount(2);
        return false;
    };
    w.f.Stampa1Click();
    QCOMPARE(copieViste, 1);
    // A Qt installation may lack the CUPS plugin, and then there is no library to expect after the
    // print.
    if (QFile::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                      QStringLiteral("/printsupport/libcupsprintersupport.so")))
        QVERIFY(CaricatoInMemoria("libcups"));
    w.f.Stampa1Click();
    QCOMPARE(w.dialoghi.stampe, 2);
    QCOMPARE(stampanti.size(), 2);
    QCOMPARE(stampanti[1], stampanti[0]);
    QCOMPARE(copieViste, 2);
}

void TestStampaEditor::dialogoSenzaIntervalloDiPagine()
{
    QPrinter stampante;
    QPrintDialog d(&stampante);
    // The configuration is applied before the dialog is shown, so the checks see it as the user
    // would.
    DialoghiQt::ConfiguraDialogoStampa(d);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // The button is found by its English text, and the visibility test works only because the
    // dialog is already on screen.
    for (auto* b : d.findChildren<QAbstractButton*>()) {
        if (b->text().contains(QStringLiteral("Options")) && b->isVisible())
            b->click(); // the page with copies and the range
    }
    auto* copie = d.findChild<QSpinBox*>(QStringLiteral("copies"));
    QVERIFY(copie);
    // The page opens in response to the click, so its visibility is waited for rather than checked
    // at once.
    QTRY_VERIFY(copie->isVisible());
    QVERIFY(copie->isEnabled());
    // These are object names of widgets in Qt's own print dialog. One that doesn't exist counts as
    // not offered; only a visible one fails.
    for (const char* nome : {"printRange", "from", "to", "pagesRadioButton", "pagesLineEdit",
                             "printCurrentPage", "printSelection", "pageSetCombo"}) {
        for (QWidget* x : d.findChildren<QWidget*>(QString::fromLatin1(nome)))
            QVERIFY2(!x->isVisible(), nome);
    }
    // The choice of a PDF file stays: with no printer it is the only one.
    QVERIFY(d.testOption(QAbstractPrintDialog::PrintToFile));
    auto* stampanti = d.findChild<QComboBox*>(QStringLiteral("printers"));
    QVERIFY(stampanti && stampanti->count() >= 1);
    QVERIFY(d.findChild<QLineEdit*>(QStringLiteral("filename")));
    d.reject();
}

void TestStampaEditor::stampanteNuovaConLeScelte()
{
    // The copy count, collation, orientation and colour mode all differ from a new printer's
    // defaults, so a choice that isn't carried over shows up.
    QPrinter scelta(QPrinter::HighResolution);
    scelta.setPageSize(QPageSize(QPageSize::Letter));
    scelta.setPageOrientation(QPageLayout::Landscape);
    scelta.setCopyCount(3);
    scelta.setCollateCopies(false);
    scelta.setColorMode(QPrinter::GrayScale);
    const std::unique_ptr<QPrinter> p = NuovaStampante(scelta);
    QVERIFY(p.get() != &scelta);
    // The resolution is the print-out's own constant, whatever the mode of the printer the choices
    // come from.
    QCOMPARE(p->resolution(), RisoluzioneStampa);
    QCOMPARE(p->printerName(), scelta.printerName());
    QCOMPARE(p->pageLayout().pageSize().id(), QPageSize::Letter);
    QCOMPARE(p->pageLayout().orientation(), QPageLayout::Landscape);
    QCOMPARE(p->copyCount(), 3);
    QCOMPARE(p->collateCopies(), false);
    QCOMPARE(p->colorMode(), QPrinter::GrayScale);
    // No file was set on the source, and the new printer must not start with one either.
    QCOMPARE(p->outputFileName(), QString());
}

// Provides a main with a QApplication, which the windows and dialogs need. The moc file is
// included afterwards because the class with Q_OBJECT is defined in this source and not in a
// header.
QTEST_MAIN(TestStampaEditor)
#include "test_stampa_editor.moc"
