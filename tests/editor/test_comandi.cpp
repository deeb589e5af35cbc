// Document commands: the state table, the offer to save, the dialogs, input/output failures,
// a full typing/save/open cycle, the marking of changes field by field, and printing.

#include "aiuti_finestra.h"
#include "app/avvio.h"
#include "card/formato.h"
#include "editor/widgets/tgauge.h"
#include "editor/widgets/tmaskedit.h"
#include "editor/widgets/tmemo.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

using namespace vendrisa;

using R = Dialoghi::Risposta;

namespace
{

// Caption of a window whose card has no file. A named card reads "Vendrisa 4.0  - name" instead,
// with two spaces before the dash, so the two forms can't be built from one common prefix.
const QString Predefinita = QStringLiteral("Vendrisa 4.0 - Documentazione esperienze");

// Sample card shared by the file, print and copy tests. Fields not set here, such as EClassi and
// EComune, stay empty, and copiaDa relies on that to tell copied fields from kept ones. Values are
// held as cp1252 bytes, not UTF-8.
Scheda schedaDiProva()
{
    Scheda s;
    s.valore(Campo::ETitolo) = "Il giornalino di classe";
    s.valore(Campo::MECodice) = "AB1";
    s.valore(Campo::CBTipo) = "SM";
    s.valore(Campo::ENomes) = "Scuola media Verdi";
    s.valore(Campo::MECap) = "40100";
    s.valore(Campo::MEProv) = "bo"; // stored lower case stays lower case
    s.valore(Campo::METel) = "051123456";
    s.valore(Campo::EEmails) = "verdi@scuola.it";
    s.valore(Campo::CBDIsciplina4) = "Laboratorio di informatica";
    // The space after \xe8 also ends the hex escape; a following letter from a to f or a digit
    // would be taken into it.
    s.valore(Campo::EAltri) = "Caff\xe8 Rossi"; // cp1252 e grave
    // The empty middle line checks that blank memo lines survive writing and reading.
    s.righe(Campo::MDescriz) = {"Prima riga", "", "Seconda"};
    s.righe(Campo::MCommenti) = {"Bene"};
    return s;
}

// Puts raw bytes on disk without going through ScriviScheda, for files that are not cards or that
// another program has touched. WriteOnly truncates an existing file, and the QFile destructor
// flushes and closes it. A failed QVERIFY leaves this helper but not its caller, which then runs
// on without the file.
void scriviBytes(const QString& percorso, const QByteArray& dati)
{
    QFile f(percorso);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(dati);
}

// Runs the external pdftotext tool on a printed file and returns its text: "-layout" keeps the
// page arrangement and "-" sends the result to standard output. A failure gives an empty string,
// so the caller's first contains() check fails.
QString testoPdf(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // waitForFinished is false both when the tool could not be started and when it is still
    // running after 20 seconds; the exit code covers a tool that ran but could not read the file.
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestComandi : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void tabellaDegliStati();
    void comandiSenzaModificheNonChiedono();
    void siSuSchedaConNomeChiedeSovrascrittura_data();
    void siSuSchedaConNomeChiedeSovrascrittura();
    void noPoiApriDiUnFileNonScheda();
    void copiaDa();
    void copiaDaUnFileNonScheda();
    void soloMECodicePoiEsci();
    void opzioniDeiDialoghi();
    void salvaConNomeAnnullato();
    void chiusuraRifiutata();
    void fineSessione_data();
    void fineSessione();
    void fineSessioneConSalvataggio();

    void apriFileMancante();
    void copiaDaFileMancante();
    void salvataggioFallito();
    void salvataggioFallitoDallOfferta();
    void salvaDopoUnaModificaAltrui();

    void cicloCompleto();
    void modificheCampoPerCampo_data();
    void modificheCampoPerCampo();
    void impostazioneDaFile();
    void aperturaDiMemoLunghi_data();
    void aperturaDiMemoLunghi();
    void aperturaRipetuta_data();
    void aperturaRipetuta();

    void stampaInPdf();
    void stampaAnnullata();
    void stampaOltreDueFacciate();
    void stampaFallita();

private:
    // One temporary folder for the whole run; init empties it between tests, and its destructor
    // deletes it at the end.
    QTemporaryDir cartella_;
    // Builds a path in the temporary folder without checking that it exists; some tests rely on
    // that to name a missing file or folder.
    QString percorso(const char* nome) const
    {
        return cartella_.filePath(QString::fromLatin1(nome));
    }
};

// Qt Test runs this before each test function and each data row. Starting from an empty folder
// matters because the overwrite question depends on which files already exist.
void TestComandi::init()
{
    // Must come first: for a folder that could not be created path() is empty, QDir then means the
    // working directory, and the next line would delete that.
    QVERIFY(cartella_.isValid());
    QDir(cartella_.path()).removeRecursively();
    // removeRecursively deletes the folder itself as well, so it has to be made again.
    QDir().mkpath(cartella_.path());
}

// Walks a single window through new, named and modified states, each step starting from the state
// the previous one left. Reordering the steps changes what the later ones prove.
void TestComandi::tabellaDegliStati()
{
    Finestra w;
    // Compares the three places where the state shows: caption, status text and the document's own
    // flag. The flag must agree with the text, so "MOD" demands a modified document and "" an
    // unmodified one.
    auto stato = [&](const QString& didascalia, const QString& mod) {
        return w.f.windowTitle() == didascalia && w.f.Status3->text() == mod &&
               w.f.documento().Modificato() == !mod.isEmpty();
    };
    QVERIFY(stato(Predefinita, ""));

    // Text set from code counts as a change just as typed text does, and most tests use this short
    // way to get a modified card.
    w.f.ENomes->setText(QStringLiteral("Verdi")); // new, modified
    QVERIFY(stato(Predefinita, "MOD"));

    // Save on a new card runs Save as.
    w.dialoghi.nomi << percorso("uno.vd4");
    w.f.Salva1->trigger();
    QCOMPARE(w.dialoghi.richiesteFile.size(), 1);
    QVERIFY(w.dialoghi.richiesteFile[0].salva);
    QVERIFY(stato("Vendrisa 4.0  - uno.vd4", ""));
    QCOMPARE(w.f.documento().NomeFile(), percorso("uno.vd4"));
    QVERIFY(QFile::exists(percorso("uno.vd4")));

    w.f.EComune->setText(QStringLiteral("Bologna")); // named, modified
    QVERIFY(stato("Vendrisa 4.0  - uno.vd4", "MOD"));

    // Save on a named card writes without a dialog.
    w.f.Salva1->trigger();
    // Still one request, the one from Save as: the second Save opened no dialog.
    QCOMPARE(w.dialoghi.richiesteFile.size(), 1);
    QVERIFY(stato("Vendrisa 4.0  - uno.vd4", ""));
    // Read back from disk, since an empty status text alone would not prove that anything was
    // written.
    QCOMPARE(LeggiScheda(percorso("uno.vd4").toStdString()).scheda.valore(Campo::EComune),
             std::string("Bologna"));

    // New on a named, modified card: No drops the changes.
    w.f.ETitolo->setText(QStringLiteral("x"));
    w.dialoghi.risposte << R::No;
    w.f.Nuovo1->trigger();
    QCOMPARE(w.dialoghi.titoliDomande(), QStringList{"Dati modificati"});
    QCOMPARE(w.dialoghi.domande[0].testo,
             QStringLiteral("Vuoi salvare i dati prima di procedere?"));
    QCOMPARE(w.dialoghi.domande[0].pulsanti, Dialoghi::Pulsanti::SiNoAnnulla);
    QVERIFY(stato(Predefinita, ""));
    QVERIFY(w.f.documento().NomeFile().isEmpty());
    QCOMPARE(w.f.schedaCorrente(), Scheda{});

    // A successful Open.
    ScriviScheda(percorso("due.vd4").toStdString(), schedaDiProva());
    w.dialoghi.nomi << percorso("due.vd4");
    w.f.Apri1->trigger();
    QVERIFY(stato("Vendrisa 4.0  - due.vd4", ""));
    QCOMPARE(w.f.schedaCorrente(), schedaDiProva());

    // Save as under another name.
    w.dialoghi.nomi << percorso("tre.vd4");
    w.f.Salvacon1->trigger();
    QVERIFY(stato("Vendrisa 4.0  - tre.vd4", ""));
    QCOMPARE(LeggiScheda(percorso("tre.vd4").toStdString()).scheda, schedaDiProva());

    // Printing changes no state (the print dialog is cancelled here).
    w.f.Stampa1->trigger();
    QVERIFY(stato("Vendrisa 4.0  - tre.vd4", ""));
    // One answer, the No above, was queued for the whole walk, so any further question would be
    // one too many.
    QCOMPARE(w.dialoghi.domandeSenzaRisposta, 0);
}

// On an untouched card the offer to save is skipped, but Open still shows its file dialog. With
// nothing queued in nomi that dialog counts as cancelled.
void TestComandi::comandiSenzaModificheNonChiedono()
{
    Finestra w;
    QVERIFY(w.mostra());
    w.f.Nuovo1->trigger();
    w.f.Apri1->trigger(); // the open dialog is cancelled
    QCOMPARE(w.dialoghi.richiesteFile.size(), 1);
    QVERIFY(w.dialoghi.domande.isEmpty());
    QVERIFY(w.f.close());
    // Checked again because closing is a separate point at which the offer could appear.
    QVERIFY(w.dialoghi.domande.isEmpty());
}

// Each row holds the object name of a menu action, which the test looks up with findChild;
// renaming an action in the window breaks its row.
void TestComandi::siSuSchedaConNomeChiedeSovrascrittura_data()
{
    QTest::addColumn<QString>("comando");
    QTest::newRow("New") << "Nuovo1";
    QTest::newRow("Open") << "Apri1";
    QTest::newRow("Exit") << "Esci1";
}

// Runs the command twice on one window: first cancelled at the overwrite question, then confirmed.
// The second pass needs the first to have left the card modified and named, so that the offer
// comes again.
void TestComandi::siSuSchedaConNomeChiedeSovrascrittura()
{
    QFETCH(QString, comando);
    ScriviScheda(percorso("scheda.vd4").toStdString(), schedaDiProva());
    Finestra w;
    QVERIFY(w.mostra());
    w.dialoghi.nomi << percorso("scheda.vd4");
    w.f.Apri1->trigger();
    w.f.ETitolo->setText(QStringLiteral("Cambiato"));

    // Yes opens the save dialog although the card has a file; the same file asks to
    // overwrite; Cancel there cancels the command that asked.
    w.dialoghi.risposte << R::Si << R::Annulla;
    w.dialoghi.nomi << percorso("scheda.vd4");
    w.f.findChild<QAction*>(comando)->trigger();
    // Both questions in this order show that the offer led to the save dialog, and the dialog to
    // the overwrite question.
    QCOMPARE(w.dialoghi.titoliDomande(),
             (QStringList{"Dati modificati", "AVVISO - salva con nome"}));
    QCOMPARE(w.dialoghi.domande[1].testo,
             QStringLiteral("Il file scheda.vd4 esiste già, procedo comunque?"));
    QCOMPARE(w.dialoghi.domande[1].pulsanti, Dialoghi::Pulsanti::OkAnnulla);
    // One request from the first Open and one from the save. For the "Open" row this also proves
    // that the cancelled save stopped the command before its own file dialog.
    QCOMPARE(w.dialoghi.richiesteFile.size(), 2);
    QVERIFY(w.dialoghi.richiesteFile[1].salva);
    QVERIFY(w.f.isVisible());
    QCOMPARE(w.f.Status3->text(), QStringLiteral("MOD"));
    QCOMPARE(w.f.ETitolo->text(), QStringLiteral("Cambiato"));
    QCOMPARE(w.f.windowTitle(), QStringLiteral("Vendrisa 4.0  - scheda.vd4"));
    // The file must still hold the old title: Cancel came before any writing.
    QCOMPARE(LeggiScheda(percorso("scheda.vd4").toStdString()).scheda, schedaDiProva());

    // OK at the overwrite question saves, then the command goes on.
    w.dialoghi.risposte << R::Si << R::Ok;
    // The empty second name serves the "Open" row; New and Exit show no file dialog after the save
    // and leave it unused.
    w.dialoghi.nomi << percorso("scheda.vd4") << QString(); // Open's dialog then cancelled
    w.f.findChild<QAction*>(comando)->trigger();
    QCOMPARE(LeggiScheda(percorso("scheda.vd4").toStdString()).scheda.valore(Campo::ETitolo),
             std::string("Cambiato"));
    // Exit must have closed the window; New and Open leave it open with an unmodified card, New
    // because it cleared the card and Open because the save came before its cancelled dialog.
    if (comando == QLatin1String("Esci1"))
        QVERIFY(!w.f.isVisible());
    else
        QVERIFY(w.f.Status3->text().isEmpty());
}

// After No the old card is given up, so a failed read can't go back to it: the window ends as a
// new, empty and unnamed card. Saving as uno.vd4 first makes the loss of the name visible too.
void TestComandi::noPoiApriDiUnFileNonScheda()
{
    scriviBytes(percorso("non.vd4"), "Questa non e' una scheda\r\n");
    Finestra w;
    w.dialoghi.nomi << percorso("uno.vd4");
    w.f.ENomes->setText(QStringLiteral("Verdi"));
    w.f.Salva1->trigger();
    w.f.ETitolo->setText(QStringLiteral("modificato"));

    // No answers the offer to save, Ok closes the format error message.
    w.dialoghi.risposte << R::No << R::Ok;
    w.dialoghi.nomi << percorso("non.vd4");
    w.f.Apri1->trigger();
    QCOMPARE(w.dialoghi.titoliDomande(), (QStringList{"Dati modificati", "ERRORE in Apri"}));
    QCOMPARE(w.dialoghi.domande[1].testo,
             QStringLiteral("Errore nel formato del file letto, lettura annullata"));
    QCOMPARE(w.dialoghi.domande[1].pulsanti, Dialoghi::Pulsanti::Ok);
    QCOMPARE(w.f.schedaCorrente(), Scheda{});
    QVERIFY(w.f.documento().NomeFile().isEmpty());
    QCOMPARE(w.f.windowTitle(), Predefinita);
    QVERIFY(w.f.Status3->text().isEmpty());
}

// Copy from brings in the school fields of another card and leaves the rest, the file name
// included, as it was. The card it changes is already modified, which shows that this command
// makes no offer to save.
void TestComandi::copiaDa()
{
    ScriviScheda(percorso("altra.vd4").toStdString(), schedaDiProva());
    Finestra w;
    w.dialoghi.nomi << percorso("mia.vd4");
    w.f.ETitolo->setText(QStringLiteral("Mio titolo"));
    w.f.Salva1->trigger();
    w.f.EClassi->setText(QStringLiteral("3A")); // modified

    w.dialoghi.nomi << percorso("altra.vd4");
    w.f.BCopia->click();
    QVERIFY(w.dialoghi.domande.isEmpty()); // no offer to save
    QCOMPARE(w.f.windowTitle(), QStringLiteral("Vendrisa 4.0  - mia.vd4"));
    QCOMPARE(w.f.documento().NomeFile(), percorso("mia.vd4"));
    QCOMPARE(w.f.Status3->text(), QStringLiteral("MOD"));
    const Scheda s = w.f.schedaCorrente();
    const Scheda altra = schedaDiProva();
    // The school fields form one contiguous run of indexes, from PrimoCampoScuola up to but not
    // including PrimoCampoScuola + NumeroCampiScuola.
    for (int i = 0; i < NumeroValori; ++i) {
        const Campo c = campoDaIndice(i);
        const bool scuola = i >= PrimoCampoScuola && i < PrimoCampoScuola + NumeroCampiScuola;
        if (scuola)
            QCOMPARE(s.valore(c), altra.valore(c));
    }
    // The other card has its own title, no classes and three lines in MDescriz, so copying the
    // whole card would fail on each of these three checks.
    QCOMPARE(s.valore(Campo::ETitolo), std::string("Mio titolo"));
    QCOMPARE(s.valore(Campo::EClassi), std::string("3A"));
    QVERIFY(s.righe(Campo::MDescriz).empty());

    // Copy from an unmodified card marks it modified, whatever the values.
    w.f.Salva1->trigger();
    QVERIFY(w.f.Status3->text().isEmpty());
    // The same file as before, so the school fields receive the values they already hold, and the
    // card must still become modified.
    w.dialoghi.nomi << percorso("altra.vd4");
    w.f.BCopia->click();
    QCOMPARE(w.f.Status3->text(), QStringLiteral("MOD"));
    // Open and Copy from share the name last chosen.
    QCOMPARE(w.dialoghi.richiesteFile.last().nomeIniziale, percorso("altra.vd4"));
    QCOMPARE(w.dialoghi.richiesteFile.last().titolo,
             QStringLiteral("Apri scheda di documentazione"));
}

// Copy from treats a bad format as a warning and keeps the values it read, whereas Open cancels
// the read and leaves an empty card.
void TestComandi::copiaDaUnFileNonScheda()
{
    // A file with a wrong start marker still gives its lines 10 to 18 to the school fields.
    QByteArray righe;
    for (int i = 1; i <= 20; ++i)
        righe += "riga " + QByteArray::number(i) + "\r\n";
    scriviBytes(percorso("non.vd4"), righe);
    Finestra w;
    w.dialoghi.risposte << R::Ok;
    w.dialoghi.nomi << percorso("non.vd4");
    w.f.BCopiaClick();
    QCOMPARE(w.dialoghi.titoliDomande(), QStringList{"AVVERTENZA"});
    QCOMPARE(w.dialoghi.domande[0].testo, QStringLiteral("Errore nel formato del file letto"));
    QCOMPARE(w.f.CBTipo->currentText(), QStringLiteral("riga 10"));
    QCOMPARE(w.f.EUrls->text(), QStringLiteral("riga 18"));
    QCOMPARE(w.f.Status3->text(), QStringLiteral("MOD"));
    QVERIFY(w.f.ETitolo->text().isEmpty());
}

// MECodice is the one field whose typing does not mark the card as modified, so Exit closes at
// once and the typed code is dropped without a question. The text is put in upper case as it is
// typed: "ab" becomes "AB".
void TestComandi::soloMECodicePoiEsci()
{
    Finestra w;
    QVERIFY(w.mostra());
    QVERIFY(w.entra(w.f.MECodice));
    QTest::keyClicks(w.f.MECodice, QStringLiteral("ab"));
    QCOMPARE(w.f.MECodice->valore(), std::string("AB"));
    QVERIFY(!w.f.documento().Modificato());
    w.f.SpeedButton1->click();
    QVERIFY(w.dialoghi.domande.isEmpty());
    QVERIFY(!w.f.isVisible());
}

// Opens five file dialogs in a row and then inspects the recorded requests together. The order of
// nomi must match the calls: a.vd4 for Save as, b.vd4 for Open, then three cancelled dialogs.
void TestComandi::opzioniDeiDialoghi()
{
    Finestra w;
    w.dialoghi.nomi << percorso("a.vd4") << percorso("b.vd4") << QString() << QString()
                    << QString();
    w.f.ETitolo->setText(QStringLiteral("t"));
    // Saving clears the modified state, which lets the Open below go ahead without an offer to
    // save and so without a queued answer.
    w.f.Salvacon1Click(); // a.vd4
    w.f.Apri1Click();     // b.vd4 (does not exist)
    // Drops the report about the missing b.vd4, which is not the subject here.
    w.dialoghi.errori.clear();
    w.f.Salvacon1Click(); // cancelled
    w.f.Apri1Click();     // cancelled
    w.f.BCopiaClick();    // cancelled
    const auto& r = w.dialoghi.richiesteFile;
    QCOMPARE(r.size(), 5);
    for (const auto& o : r) {
        QCOMPARE(o.filtro, QStringLiteral("Scheda docum. *.vd4 (*.vd4)"));
        QCOMPARE(o.estensione, QStringLiteral("vd4"));
        QCOMPARE(o.cartellaIniziale, QStringLiteral("."));
    }
    QCOMPARE(r[0].titolo, QStringLiteral("Salva scheda di documentazione"));
    QVERIFY(r[0].salva && !r[1].salva && r[2].salva && !r[3].salva && !r[4].salva);
    QCOMPARE(r[0].nomeIniziale, QString());
    QCOMPARE(r[1].titolo, QStringLiteral("Apri scheda di documentazione"));
    // Empty although a.vd4 was chosen just before: the save dialog and the open dialog remember
    // their names separately.
    QCOMPARE(r[1].nomeIniziale, QString());
    // Each dialog starts with its own last name, not the name of a card that was opened.
    QCOMPARE(r[2].nomeIniziale, percorso("a.vd4"));
    // b.vd4 is remembered although it could not be read, and the cancelled Open does not erase it,
    // so Copy from still gets it in the next request.
    QCOMPARE(r[3].nomeIniziale, percorso("b.vd4"));
    QCOMPARE(r[4].nomeIniziale, percorso("b.vd4"));
}

// Save as can be given up at two points, the file dialog and the overwrite question. After either,
// the caption stays that of an unnamed card and the changes stay pending.
void TestComandi::salvaConNomeAnnullato()
{
    Finestra w;
    w.f.ENomes->setText(QStringLiteral("x"));
    w.f.Salva1->trigger(); // dialog cancelled
    QCOMPARE(w.f.windowTitle(), Predefinita);
    QCOMPARE(w.f.Status3->text(), QStringLiteral("MOD"));
    // The overwrite question's Cancel changes nothing either.
    scriviBytes(percorso("c.vd4"), "vecchio");
    w.dialoghi.nomi << percorso("c.vd4");
    w.dialoghi.risposte << R::Annulla;
    w.f.Salvacon1->trigger();
    QCOMPARE(w.f.windowTitle(), Predefinita);
    QCOMPARE(w.f.Status3->text(), QStringLiteral("MOD"));
    // Read as plain bytes since the content is not a card; the old text proves that the file was
    // not even truncated before the question.
    QFile f(percorso("c.vd4"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("vecchio"));
}

// Cancel at the offer makes the close event be refused, so close() returns false and the window
// stays on screen.
void TestComandi::chiusuraRifiutata()
{
    Finestra w;
    QVERIFY(w.mostra());
    w.f.ENomes->setText(QStringLiteral("x"));
    w.dialoghi.risposte << R::Annulla;
    QVERIFY(!w.f.close());
    QVERIFY(w.f.isVisible());
    QCOMPARE(w.dialoghi.domande.size(), 1);
}

namespace
{

// The calls the session manager's end-of-session request is answered with.
struct SessioneFinta {
    bool interazione = true;
    bool annullata = false;
    bool rilasciata = false;
    bool allowsInteraction() { return interazione; }
    void cancel() { annullata = true; }
    void release() { rilasciata = true; }
};

} // namespace

// A row describes one log-out followed by one close of the window. The answers cover both, in
// order; the question asked during the log-out is always expected and is not part of
// domandeAllaChiusura.
void TestComandi::fineSessione_data()
{
    QTest::addColumn<QList<R>>("risposte");
    QTest::addColumn<QString>("modificaDopo"); // field edited between the two asks, or ""
    QTest::addColumn<bool>("sessioneAnnullata");
    QTest::addColumn<int>("domandeAllaChiusura"); // questions the window's close adds
    QTest::addColumn<bool>("chiusa");
    // No: the session goes on and closes the window, which must not ask a second time.
    QTest::newRow("nominal: no, then the session closes")
        << QList<R>{R::No} << QString() << false << 0 << true;
    // Unlike No, Cancel is not carried over to the close: the window asks again and takes the
    // second Cancel, which makes 1 + 1 = 2 questions.
    QTest::newRow("nominal: cancel refuses the log-out")
        << QList<R>{R::Annulla, R::Annulla} << QString() << true << 1 << false;
    // Another program cancelled the log-out and the user went on typing: ask again.
    QTest::newRow("robustness: edit after no asks again")
        << QList<R>{R::No, R::Annulla} << QStringLiteral("ENomes") << false << 1 << false;
    // Typing in MECodice does not mark the card as modified, yet it must still void the earlier
    // No, so this row can't be covered by the one above.
    QTest::newRow("robustness: code edited after no asks again")
        << QList<R>{R::No, R::Annulla} << QStringLiteral("MECodice") << false << 1 << false;
}

// Plays the session manager first and the window's own close afterwards. The card is modified by
// typing, so the first ask always finds something to save.
void TestComandi::fineSessione()
{
    QFETCH(QList<R>, risposte);
    QFETCH(QString, modificaDopo);
    QFETCH(bool, sessioneAnnullata);
    QFETCH(int, domandeAllaChiusura);
    QFETCH(bool, chiusa);
    Finestra w;
    QVERIFY(w.mostra());
    QVERIFY(w.entra(w.f.EComune));
    QTest::keyClicks(w.f.EComune, QStringLiteral("Bologna"));
    w.dialoghi.risposte = risposte;

    SessioneFinta sessione;
    // The callback is the same check that closing the window uses, which is how a No given here
    // can spare the question at close.
    RispondiFineSessione(sessione, [&] { return w.f.FormCloseQuery(); });
    QCOMPARE(sessione.annullata, sessioneAnnullata);
    // Release is expected after No and after Cancel alike.
    QVERIFY(sessione.rilasciata);
    QCOMPARE(w.dialoghi.domande.size(), 1);

    if (!modificaDopo.isEmpty()) {
        QWidget* campo = w.f.findChild<QWidget*>(modificaDopo);
        QVERIFY(w.entra(campo));
        // Home puts the cursor at the start, so the X has room in the masked MECodice as well as
        // in the plain ENomes.
        QTest::keyClick(campo, Qt::Key_Home);
        QTest::keyClicks(campo, QStringLiteral("X"));
    }
    QCOMPARE(w.f.close(), chiusa);
    // One question from the log-out plus those of the close: 1 for the plain No, 2 for the other
    // rows.
    QCOMPARE(w.dialoghi.domande.size(), 1 + domandeAllaChiusura);
    QCOMPARE(w.dialoghi.domandeSenzaRisposta, 0);
    QCOMPARE(w.f.isVisible(), !chiusa);
    // Still modified after No: a window kept open asks on its next close.
    if (!chiusa) {
        // A third question for the rows that stay open, 2 + 1 = 3: the carried-over No was used up
        // or voided, not kept for good.
        w.dialoghi.risposte << R::Annulla;
        QVERIFY(!w.f.close());
        QCOMPARE(w.dialoghi.domande.size(), 2 + domandeAllaChiusura);
    }
}

// The folder starts empty, so sessione.vd4 raises no overwrite question and Yes is the single
// answer needed.
void TestComandi::fineSessioneConSalvataggio()
{
    // Yes saves through the dialog; the session's close then has nothing to ask.
    Finestra w;
    QVERIFY(w.mostra());
    w.f.ETitolo->setText(QStringLiteral("Titolo"));
    w.dialoghi.risposte << R::Si;
    w.dialoghi.nomi << percorso("sessione.vd4");
    SessioneFinta sessione;
    RispondiFineSessione(sessione, [&] { return w.f.FormCloseQuery(); });
    QVERIFY(!sessione.annullata);
    QVERIFY(QFile::exists(percorso("sessione.vd4")));
    QVERIFY(w.f.close());
    QCOMPARE(w.dialoghi.domande.size(), 1);
}

// A named card is open first, so the test can see its content and its name both disappear when the
// next file can't be found.
void TestComandi::apriFileMancante()
{
    Finestra w;
    w.dialoghi.nomi << percorso("vecchia.vd4");
    w.f.ETitolo->setText(QStringLiteral("Vecchio contenuto"));
    w.f.Salva1->trigger();

    w.dialoghi.nomi << percorso("manca.vd4");
    w.f.Apri1->trigger();
    QCOMPARE(w.dialoghi.errori, QStringList{"File not found."});
    // Consistent afterwards: no name that a Save could write the old card over.
    QCOMPARE(w.f.schedaCorrente(), Scheda{});
    QVERIFY(w.f.documento().NomeFile().isEmpty());
    QCOMPARE(w.f.windowTitle(), Predefinita);
    QVERIFY(!w.f.documento().Modificato());
    // A failed Open must not leave an empty file behind.
    QVERIFY(!QFile::exists(percorso("manca.vd4")));
}

// Unlike Open, a Copy from that finds no file leaves the fields as they were.
void TestComandi::copiaDaFileMancante()
{
    Finestra w;
    w.f.ENomes->setText(QStringLiteral("Verdi"));
    w.dialoghi.nomi << percorso("manca.vd4");
    w.f.BCopia->click();
    QCOMPARE(w.dialoghi.errori, QStringList{"File not found."});
    QCOMPARE(w.f.ENomes->text(), QStringLiteral("Verdi"));
}

// The chosen name is taken on even when the write fails: document and caption show it while the
// card stays "MOD". That is why the second Save goes straight to the same path without a dialog.
void TestComandi::salvataggioFallito()
{
    // A folder replaced by a file: no permission trick, so it fails for root too.
    scriviBytes(percorso("file"), "x");
    // A path that goes through a regular file as if it were a folder can't be opened, whoever runs
    // the test.
    const QString impossibile = percorso("file") + QStringLiteral("/scheda.vd4");
    Finestra w;
    w.f.ENomes->setText(QStringLiteral("Verdi"));
    w.dialoghi.nomi << impossibile;
    w.f.Salva1->trigger();
    QCOMPARE(w.dialoghi.errori.size(), 1);
    // The wording is left open here; a closing full stop is all that is required of the message.
    QVERIFY(w.dialoghi.errori[0].endsWith(u'.'));
    QCOMPARE(w.f.Status3->text(), QStringLiteral("MOD"));
    QCOMPARE(w.f.documento().NomeFile(), impossibile);
    QCOMPARE(w.f.windowTitle(), QStringLiteral("Vendrisa 4.0  - scheda.vd4"));

    // Save on the named card fails the same way, with no dialog.
    w.f.Salva1->trigger();
    QCOMPARE(w.dialoghi.errori.size(), 2);
    QCOMPARE(w.dialoghi.richiesteFile.size(), 1);
    QCOMPARE(w.f.Status3->text(), QStringLiteral("MOD"));
}

// The target folder does not exist, so the save started by the offer fails. Each pass leaves the
// card modified, and this makes the offer come up again for the next command.
void TestComandi::salvataggioFallitoDallOfferta()
{
    const QString impossibile = percorso("manca/scheda.vd4");
    ScriviScheda(percorso("buona.vd4").toStdString(), schedaDiProva());
    Finestra w;
    QVERIFY(w.mostra());
    w.f.ENomes->setText(QStringLiteral("Verdi"));
    const Scheda prima = w.f.schedaCorrente();
    // The failure ends New, Open and Exit alike: nothing cleared, opened or closed.
    for (QAction* comando : {w.f.Nuovo1, w.f.Apri1, w.f.Esci1}) {
        w.dialoghi.risposte << R::Si;
        // The second name is bait for Open: if the command went on after the failed save, it would
        // load buona.vd4 and the card would no longer equal prima.
        w.dialoghi.nomi << impossibile << percorso("buona.vd4");
        w.dialoghi.errori.clear();
        comando->trigger();
        QCOMPARE(w.dialoghi.errori, QStringList{"File not found."});
        QCOMPARE(w.f.schedaCorrente(), prima);
        QVERIFY(w.f.isVisible());
        QVERIFY(w.f.documento().Modificato());
        // Removes the unused buona.vd4. Left in the queue, it would be the first name the next
        // pass's save dialog receives, and that save would succeed.
        w.dialoghi.nomi.clear();
    }
}

void TestComandi::salvaDopoUnaModificaAltrui()
{
    // The window's Save reaches the document's question; Cancel keeps the card and "MOD".
    ScriviScheda(percorso("scheda.vd4").toStdString(), schedaDiProva());
    Finestra w;
    w.dialoghi.nomi << percorso("scheda.vd4");
    w.f.Apri1->trigger();
    // Changes the file after the window has read it, as another program would.
    scriviBytes(percorso("scheda.vd4"), "di un altro programma");
    w.f.ETitolo->setText(QStringLiteral("Mio"));
    // One answer for each of the two saves below: Cancel for the button, Ok for the menu command.
    w.dialoghi.risposte << R::Annulla << R::Ok;
    w.f.SpeedButton3->click();
    QCOMPARE(w.dialoghi.titoliDomande(), QStringList{"AVVISO - salva"});
    QCOMPARE(w.dialoghi.domande[0].testo,
             QStringLiteral("Il file scheda.vd4 è stato modificato da un altro programma, "
                            "procedo comunque?"));
    QCOMPARE(w.f.Status3->text(), QStringLiteral("MOD"));
    w.f.Salva1->trigger();
    // The question comes again, because Cancel did not count as accepting the other program's
    // version. After Ok the card in the window replaces the foreign file.
    QCOMPARE(w.dialoghi.domande.size(), 2);
    QVERIFY(w.f.Status3->text().isEmpty());
    QCOMPARE(LeggiScheda(percorso("scheda.vd4").toStdString()).scheda.valore(Campo::ETitolo),
             std::string("Mio"));
}

// Types into all the fields key by key, saves, clears the window and opens the file again. The
// card read back must equal the one typed, so masks, upper-casing, cp1252 conversion and the file
// format are tested together.
void TestComandi::cicloCompleto()
{
    Finestra w;
    QVERIFY(w.mostra());
    struct Battitura {
        QWidget* campo;
        QString tasti;
    };
    // These are the keys pressed, not the expected results: "ab1" must come out as "AB1", "bo" as
    // "BO", and the last Return in MCommenti must add no line to the card.
    const QList<Battitura> battiture = {
        {w.f.ETitolo, "Il giornalino"},
        {w.f.MECodice, "ab1"},
        {w.f.CBTipo, "SM"},
        {w.f.ENomes, "Verdi"},
        {w.f.EIndirizzo, "Via Roma 1"},
        {w.f.MECap, "40100"},
        {w.f.EComune, "Bologna"},
        {w.f.MEProv, "bo"},
        {w.f.METel, "051123456"},
        {w.f.EEmails, "verdi@scuola.it"},
        {w.f.EUrls, "www.verdi.it"},
        {w.f.EUrle, "www.verdi.it/g"},
        {w.f.ENomec, "Anna"},
        {w.f.ECognomec, "Bianchi"},
        {w.f.EEmailc, "anna@scuola.it"},
        {w.f.EAltri, "Carlo Neri, Dora Blu"},
        {w.f.EClassi, "2A, 3B"},
        {w.f.ECollaboraz, QString::fromUtf8("Comune, Pro Loco è")},
        {w.f.CBDisciplina1, "Italiano"},
        {w.f.CBDisciplina2, "Storia"},
        {w.f.CBDisciplina3, "Arte"},
        {w.f.CBDIsciplina4, "Musica"},
        {w.f.CBDisciplina5, "Inglese"},
        {w.f.CBDisciplina6, "Scienze"},
        {w.f.MDescriz, "Prima riga\n\nDopo una riga vuota"},
        {w.f.MHardware, "Un PC"},
        {w.f.MCommenti, "Bene\n"},
    };
    for (const Battitura& b : battiture) {
        // In an editable combo box the inner line edit has the keyboard, so focus and keys go
        // there.
        QWidget* destinatario = b.campo;
        if (auto* cb = qobject_cast<QComboBox*>(b.campo))
            destinatario = cb->lineEdit();
        QVERIFY2(w.entra(destinatario), qPrintable(b.campo->objectName()));
        // Masked fields are filled from their first position, wherever entering them left the
        // cursor.
        if (qobject_cast<TMaskEdit*>(b.campo))
            QTest::keyClick(destinatario, Qt::Key_Home);
        // Keys are sent one at a time because they need three routes: Return for a line break,
        // keyClicks for ASCII, and for the rest an event that carries the character itself. The è
        // of "Pro Loco è" is U+00E8, 232, and takes the last route.
        for (QChar c : b.tasti) {
            if (c == u'\n')
                QTest::keyClick(destinatario, Qt::Key_Return);
            else if (c.unicode() < 128)
                QTest::keyClicks(destinatario, QString(c));
            else
                QTest::sendKeyEvent(QTest::Click, destinatario, Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
        }
    }
    // Taken before saving; it is the reference for the card read back below.
    const Scheda battuta = w.f.schedaCorrente();
    QCOMPARE(battuta.valore(Campo::MECodice), std::string("AB1"));
    QCOMPARE(battuta.valore(Campo::MEProv), std::string("BO"));
    QCOMPARE(battuta.valore(Campo::ECollaboraz), std::string("Comune, Pro Loco \xe8"));
    QCOMPARE(battuta.righe(Campo::MDescriz), (Righe{"Prima riga", "", "Dopo una riga vuota"}));
    QCOMPARE(battuta.righe(Campo::MCommenti), Righe{"Bene"});
    // Guards the comparison at the end, where a field nobody typed in would match as empty on both
    // sides. A value field added to the card without a line in battiture fails here, and the
    // message names it.
    for (int i = 0; i < NumeroValori; ++i)
        QVERIFY2(!battuta.valore(campoDaIndice(i)).empty(),
                 qPrintable(w.f.campo(campoDaIndice(i))->objectName()));

    // Two requests will come, Save as and then Open, and both get the same file.
    w.dialoghi.nomi << percorso("ciclo.vd4") << percorso("ciclo.vd4");
    w.f.SpeedButton3->click(); // Save on a new card: Save as
    QVERIFY(!w.f.documento().Modificato());
    w.f.Nuovo1->trigger();
    // With the window proved empty, whatever appears after Open can come from the file alone.
    QCOMPARE(w.f.schedaCorrente(), Scheda{});
    w.f.SpeedButton2->click(); // Open
    QVERIFY(w.dialoghi.domande.isEmpty());
    QVERIFY(w.dialoghi.errori.isEmpty());
    const Scheda letta = w.f.schedaCorrente();
    for (int i = 0; i < NumeroValori; ++i)
        QCOMPARE(letta.valore(campoDaIndice(i)), battuta.valore(campoDaIndice(i)));
    QCOMPARE(letta.memo, battuta.memo);
    QCOMPARE(w.f.windowTitle(), QStringLiteral("Vendrisa 4.0  - ciclo.vd4"));
    QVERIFY(w.f.Status3->text().isEmpty());
}

// Builds one row for each input field from a table of names and keys. A name is also the object
// name used to find the widget.
void TestComandi::modificheCampoPerCampo_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("tasti");
    QTest::addColumn<bool>("modifica");
    // Every field but MECodice; typed characters that each field accepts.
    const struct {
        const char* nome;
        const char* tasti;
    } campi[] = {
        {"ETitolo", "x"},       {"MECodice", "a"},      {"CBTipo", "x"},
        {"ENomes", "x"},        {"EIndirizzo", "x"},    {"MECap", "4"},
        {"EComune", "x"},       {"MEProv", "b"},        {"METel", "5"},
        {"EEmails", "x"},       {"EUrls", "x"},         {"EUrle", "x"},
        {"ENomec", "x"},        {"ECognomec", "x"},     {"EEmailc", "x"},
        {"EAltri", "x"},        {"EClassi", "x"},       {"ECollaboraz", "x"},
        {"CBDisciplina1", "x"}, {"CBDisciplina2", "x"}, {"CBDisciplina3", "x"},
        {"CBDIsciplina4", "x"}, {"CBDisciplina5", "x"}, {"CBDisciplina6", "x"},
        {"MDescriz", "x"},      {"MHardware", "x"},     {"MCommenti", "x"},
    };
    // The expected result is derived from the name: false for MECodice, true for the rest.
    // Wrapping it in QByteArray compares the text; two plain char pointers would be compared by
    // address.
    for (const auto& c : campi)
        QTest::newRow(c.nome) << QString::fromLatin1(c.nome) << QString::fromLatin1(c.tasti)
                              << (QByteArray(c.nome) != "MECodice");
}

// Types one character and then deletes it, each time checking that the document's flag follows.
// The status text is compared after the first key.
void TestComandi::modificheCampoPerCampo()
{
    QFETCH(QString, nome);
    QFETCH(QString, tasti);
    QFETCH(bool, modifica);
    Finestra w;
    QVERIFY(w.mostra());
    QWidget* campo = w.f.findChild<QWidget*>(nome);
    QVERIFY(campo);
    if (auto* cb = qobject_cast<QComboBox*>(campo))
        campo = cb->lineEdit();
    QVERIFY(w.entra(campo));
    QTest::keyClicks(campo, tasti);
    QCOMPARE(w.f.documento().Modificato(), modifica);
    QCOMPARE(w.f.Status3->text(), modifica ? QStringLiteral("MOD") : QString());
    // Deleting it again is a change too.
    w.f.ResetModifiche();
    QTest::keyClick(campo, Qt::Key_Backspace);
    QCOMPARE(w.f.documento().Modificato(), modifica);
}

// The values here are ones that typing would not give: a province in lower case with one letter,
// and 300 memo lines. Reading them back from the window shows that loading bypasses the checks
// made on keys.
void TestComandi::impostazioneDaFile()
{
    // Stored values are taken whole and untested; memos line by line, even past their limit.
    Scheda s;
    s.valore(Campo::MECap) = "1234567";
    s.valore(Campo::MEProv) = "b";
    s.valore(Campo::ENomes) = std::string(100, 'n');
    s.valore(Campo::CBTipo) = "Non in elenco";
    s.righe(Campo::MHardware) = Righe(300, "riga");
    ScriviScheda(percorso("s.vd4").toStdString(), s);
    Finestra w;
    w.dialoghi.nomi << percorso("s.vd4");
    w.f.Apri1->trigger();
    const Scheda letta = w.f.schedaCorrente();
    QCOMPARE(letta.valore(Campo::MECap), std::string("1234567"));
    QCOMPARE(letta.valore(Campo::MEProv), std::string("b"));
    // The mask shows a point in the position that is not filled, while valore() gives back the
    // bare "b". Comparing text() with a stored value would therefore fail.
    QCOMPARE(w.f.MEProv->text(), QStringLiteral("b."));
    QCOMPARE(letta.valore(Campo::ENomes).size(), size_t(100));
    QCOMPARE(letta.valore(Campo::CBTipo), std::string("Non in elenco"));
    QCOMPARE(letta.righe(Campo::MHardware).size(), size_t(300));
    QVERIFY(!w.f.documento().Modificato());
}

// A generated line is one letter longer than lunghezzaRiga. The first row gives 5 x 11 = 55
// characters, the second 471, the third 9 x 61 = 549, the fourth 40 x 301 = 12040, and the last
// 3000 lines of a single letter, line breaks not counted.
void TestComandi::aperturaDiMemoLunghi_data()
{
    QTest::addColumn<int>("lunghezzaRiga");
    QTest::addColumn<int>("righe");

    // Lines as long as the memos are wide come back wrapped; the lengths put the memos below,
    // near and far past their limits (2000, 500, 500).
    QTest::newRow("short lines, below the limits") << 10 << 5;
    QTest::newRow("one line, near the limits") << 470 << 1;
    QTest::newRow("just past the limits") << 60 << 9;
    QTest::newRow("wrapped lines, far past the limits") << 300 << 40;
    QTest::newRow("many empty lines") << 0 << 3000;
}

void TestComandi::aperturaDiMemoLunghi()
{
    // Open takes every stored line whole, whatever the limit, and leaves the card unmodified;
    // the hidden gauge and the gauge on entering a memo show what the percentage of each memo
    // gives, a value past 100 being ignored.
    QFETCH(int, lunghezzaRiga);
    QFETCH(int, righe);
    Scheda s;
    const std::string parole = "la classe ha costruito un archivio delle piante del giardino ";
    for (Campo m : {Campo::MDescriz, Campo::MHardware, Campo::MCommenti}) {
        for (int i = 0; i < righe; ++i) {
            std::string r;
            // Repeats the phrase until it is long enough, cuts it to the exact length and adds a
            // letter that runs from a to z and starts over. Neighbouring lines differ, so a lost
            // or swapped line shows up.
            while (static_cast<int>(r.size()) < lunghezzaRiga)
                r += parole;
            r.resize(static_cast<size_t>(lunghezzaRiga));
            s.righe(m).push_back(r + static_cast<char>('a' + i % 26));
        }
    }
    // Halving makes MHardware differ from the other two memos: 9 lines become 4, and a single line
    // becomes none.
    s.righe(Campo::MHardware).resize(s.righe(Campo::MHardware).size() / 2);
    ScriviScheda(percorso("lunga.vd4").toStdString(), s);

    Finestra w;
    QVERIFY(w.mostra());
    // Focus outside the memos keeps the gauge hidden while the card is opened.
    QVERIFY(w.entra(w.f.ETitolo));
    // A known starting value: if all the percentages fall outside 0 to 100, the gauge must still
    // show 37.
    w.f.Gauge1->setProgress(37);
    int atteso = 37;
    w.dialoghi.nomi << percorso("lunga.vd4");
    w.f.Apri1->trigger();
    QVERIFY(w.dialoghi.errori.isEmpty());
    QVERIFY(!w.f.documento().Modificato());
    QCOMPARE(w.f.Status3->text(), QString());
    // The order counts, since the last memo with a percentage from 0 to 100 decides what the gauge
    // shows. An out-of-range value leaves atteso, like the gauge, at the earlier one.
    for (TMemo* memo : {w.f.MDescriz, w.f.MHardware, w.f.MCommenti}) {
        QString testo;
        for (const std::string& r : s.righe(memo == w.f.MDescriz    ? Campo::MDescriz
                                            : memo == w.f.MHardware ? Campo::MHardware
                                                                    : Campo::MCommenti))
            testo += QString::fromStdString(r) + QLatin1Char('\n');
        // Each stored line brings its own line break, the last one included, so the memo's text
        // ends with an empty line; a memo without stored lines has empty text.
        QCOMPARE(memo->toPlainText(), testo);
        const int p = PercentualeMemo(*memo);
        if (p >= 0 && p <= 100)
            atteso = p;
    }
    // The gauge has followed the loading although it is not on screen.
    QVERIFY(w.f.Gauge1->isHidden());
    QCOMPARE(w.f.Gauge1->Progress(), atteso);
    // The lines are those the memo reports at its width, each stored line of its own.
    const Scheda letta = w.f.schedaCorrente();
    for (TMemo* memo : {w.f.MDescriz, w.f.MHardware, w.f.MCommenti}) {
        // Entering a memo is what shows the gauge, and its value is worked out again for that
        // memo.
        QVERIFY(w.entra(memo));
        const int p = PercentualeMemo(*memo);
        if (p >= 0 && p <= 100)
            atteso = p;
        QVERIFY(w.f.Gauge1->isVisible());
        QCOMPARE(w.f.Gauge1->Progress(), atteso);
        QCOMPARE(static_cast<int>(memo->righe().size()), memo->numeroRighe());
        // The bound is half the lines of MCommenti so that it holds for the halved MHardware too.
        // Wrapping can add lines but not remove them.
        QVERIFY(memo->righe().size() >= s.righe(Campo::MCommenti).size() / 2);
    }
    // The card takes the lines as wrapped on screen, so this count may be higher than the number
    // of lines stored in the file.
    QCOMPARE(letta.righe(Campo::MCommenti).size(), w.f.MCommenti->righe().size());
    QVERIFY(!w.f.documento().Modificato());
}

// The first flag adds typing, and with it an offer to save, between the two Opens; the second
// picks the file with empty memos for the second Open.
void TestComandi::aperturaRipetuta_data()
{
    QTest::addColumn<bool>("digitaPrima");
    QTest::addColumn<bool>("secondaVuota");

    QTest::newRow("the same card twice in a row") << false << false;
    QTest::newRow("after typing in a memo, the offer to save answered No") << true << false;
    QTest::newRow("a card with empty memos over a full one") << false << true;
}

void TestComandi::aperturaRipetuta()
{
    // Each Open leaves the memos holding the file's lines, the card unmodified and nothing to
    // undo: Ctrl+Z in a memo changes neither its text nor the card.
    QFETCH(bool, digitaPrima);
    QFETCH(bool, secondaVuota);
    Scheda piena = schedaDiProva();
    // Adds 200 lines to the three already there. The trailing spaces must come back too, since the
    // whole card is compared after Open.
    for (int i = 0; i < 200; ++i)
        piena.righe(Campo::MDescriz).push_back("riga " + std::to_string(i) + " con spazi   ");
    // In cp1252 the byte 0x80 is the euro sign, U+20AC, whereas Latin-1 has a control character
    // there, so a Latin-1 conversion would show a different character. The space before the 5 ends
    // the hex escape.
    piena.righe(Campo::MHardware) = {"Caff\xe8 \x80 5", "", "fine"};
    ScriviScheda(percorso("piena.vd4").toStdString(), piena);
    // Same values as piena with the memos cleared, so any difference after the second Open comes
    // from the memos.
    Scheda vuota = piena;
    for (Campo m : {Campo::MDescriz, Campo::MHardware, Campo::MCommenti})
        vuota.righe(m).clear();
    ScriviScheda(percorso("vuota.vd4").toStdString(), vuota);

    Finestra w;
    QVERIFY(w.mostra());
    w.dialoghi.nomi << percorso("piena.vd4");
    w.f.Apri1->trigger();
    QCOMPARE(w.f.schedaCorrente(), piena);
    if (digitaPrima) {
        QVERIFY(w.entra(w.f.MCommenti)); // the one memo within its limit
        QTest::keyClicks(w.f.MCommenti, "scritto");
        QVERIFY(w.f.documento().Modificato());
        // Queued for the second Open, which finds the card modified; the typed word must be gone
        // afterwards.
        w.dialoghi.risposte << R::No;
    }
    const Scheda& seconda = secondaVuota ? vuota : piena;
    w.dialoghi.nomi << percorso(secondaVuota ? "vuota.vd4" : "piena.vd4");
    w.f.Apri1->trigger();
    QCOMPARE(w.dialoghi.errori, QStringList());
    QCOMPARE(w.f.schedaCorrente(), seconda);
    QVERIFY(!w.f.documento().Modificato());
    QCOMPARE(w.f.Status3->text(), QString());
    for (TMemo* memo : {w.f.MDescriz, w.f.MHardware, w.f.MCommenti}) {
        // An undo step left from loading would let Ctrl+Z bring back the previous card's text
        // under the new card's name.
        QVERIFY(!memo->document()->isUndoAvailable());
        QVERIFY(!memo->document()->isRedoAvailable());
        QCOMPARE(memo->textCursor().position(), 0);
        QVERIFY(w.entra(memo));
        const QString testo = memo->toPlainText();
        QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(memo->toPlainText(), testo);
    }
    // The whole card is compared again after the three Ctrl+Z, in case a key changed something
    // other than the memo that had the focus.
    QCOMPARE(w.f.schedaCorrente(), seconda);
    QVERIFY(!w.f.documento().Modificato());
    QCOMPARE(w.f.Status3->text(), QString());
}

// Prints what the window holds, not what the file holds: the class "3C" was never saved, yet it
// must be on paper. Button and menu command must give the same text.
void TestComandi::stampaInPdf()
{
    Finestra w;
    QVERIFY(w.mostra());
    ScriviScheda(percorso("p.vd4").toStdString(), schedaDiProva());
    w.dialoghi.nomi << percorso("p.vd4");
    w.f.Apri1->trigger();
    w.f.EClassi->setText(QStringLiteral("3C")); // modified, named
    int numero = 0;
    // Takes the place of the print dialog: it sets up the printer and returns true for OK. The
    // counter gives each print its own file, stampa1.pdf and stampa2.pdf, so the second does not
    // overwrite the first.
    w.dialoghi.suStampa = [&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(cartella_.filePath(QStringLiteral("stampa%1.pdf").arg(++numero)));
        return true;
    };
    w.f.SpeedButton4->click();
    w.f.Stampa1->trigger();
    QCOMPARE(w.dialoghi.stampe, 2);
    QVERIFY(w.dialoghi.errori.isEmpty());
    QVERIFY(w.dialoghi.domande.isEmpty());
    const QString primo = testoPdf(percorso("stampa1.pdf"));
    const QString secondo = testoPdf(percorso("stampa2.pdf"));
    QVERIFY2(primo.contains(QStringLiteral("Il giornalino di classe")), qPrintable(primo));
    QVERIFY(primo.contains(QStringLiteral("Classi coinvolte : 3C")));
    // Stored as the byte 0xe8, the accented letter must come out of the PDF as a real è.
    QVERIFY(primo.contains(QStringLiteral("Caffè Rossi")));
    QVERIFY(primo.contains(QStringLiteral("Codice esperienza : AB1")));
    QCOMPARE(secondo, primo);
    // Printing neither saves the card nor clears its pending change.
    QCOMPARE(w.f.Status3->text(), QStringLiteral("MOD"));
    QCOMPARE(w.f.documento().NomeFile(), percorso("p.vd4"));
    QCOMPARE(w.f.EClassi->text(), QStringLiteral("3C"));
}

// Returning false is how the print hook reports Cancel; the command must then end without any
// message.
void TestComandi::stampaAnnullata()
{
    Finestra w;
    w.dialoghi.suStampa = [](QPrinter&) { return false; };
    w.f.Stampa1Click();
    QCOMPARE(w.dialoghi.stampe, 1);
    QVERIFY(w.dialoghi.domande.isEmpty());
    QVERIFY(w.dialoghi.errori.isEmpty());
}

// The card goes in through impostaScheda, with no file involved. Exceeding two pages gives a
// warning to be answered with Ok, and the PDF is still produced.
void TestComandi::stampaOltreDueFacciate()
{
    Finestra w;
    QVERIFY(w.mostra());
    Scheda s;
    s.valore(Campo::ETitolo) = "Lunga";
    // 400 lines, text on the even indexes and blanks on the odd ones: 200 one-line paragraphs,
    // well over two pages.
    s.righe(Campo::MDescriz) = Righe(400, "");
    for (size_t i = 0; i < 400; i += 2)
        s.righe(Campo::MDescriz)[i] = "Paragrafo di prova che occupa una riga.";
    w.f.impostaScheda(s);
    w.dialoghi.risposte << R::Ok;
    w.dialoghi.suStampa = [&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(percorso("lunga.pdf"));
        return true;
    };
    w.f.Stampa1Click();
    QCOMPARE(w.dialoghi.titoliDomande(), QStringList{"AVVISO"});
    QCOMPARE(w.dialoghi.domande[0].testo,
             QStringLiteral("Attenzione: la scheda supera le due facciate, si prega di ridurre."));
    QCOMPARE(w.dialoghi.domande[0].pulsanti, Dialoghi::Pulsanti::Ok);
    QCOMPARE(w.dialoghi.domande[0].icona, Dialoghi::Icona::Nessuna);
    QVERIFY(QFile::exists(percorso("lunga.pdf")));
}

void TestComandi::stampaFallita()
{
    // A device that cannot be opened: the error report, and the window goes on.
    Finestra w;
    w.dialoghi.suStampa = [&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        // The folder manca does not exist, so the PDF file can't be created.
        p.setOutputFileName(percorso("manca/stampa.pdf"));
        return true;
    };
    w.f.ENomes->setText(QStringLiteral("Verdi"));
    w.f.Stampa1Click();
    QCOMPARE(w.dialoghi.errori.size(), 1);
    QVERIFY(w.dialoghi.errori[0].endsWith(u'.'));
    // The failed print must leave both the pending change and the typed text alone.
    QCOMPARE(w.f.Status3->text(), QStringLiteral("MOD"));
    QCOMPARE(w.f.ENomes->text(), QStringLiteral("Verdi"));
}

QTEST_MAIN(TestComandi)
#include "test_comandi.moc"
