// The real dialogs: message boxes with their buttons and answers, the file dialogs' settings,
// the print dialog's options, the about box from the menu, and Qt's Italian strings.

#include "supporto.h"

#include "app/dialoghi_qt.h"
#include "app/taboutbox.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>

using namespace vendrisa;
using namespace vendrisa::test;

// Runs DialoghiQt against real Qt windows and checks both what the user would see and what the
// caller gets back. In the modal tests a callback goes to QuandoModale before the call that
// blocks; it acts on the open window as a user would and closes it, and the comparisons run once
// the call has returned. The settings tests configure a dialog that is never opened and read its
// options back. The declarations here let the three enums travel through QTest's data tables, and
// they must stand outside any namespace.
Q_DECLARE_METATYPE(vendrisa::Dialoghi::Pulsanti)
Q_DECLARE_METATYPE(vendrisa::Dialoghi::Icona)
Q_DECLARE_METATYPE(vendrisa::Dialoghi::Risposta)

namespace
{

// Base options for the file dialog tests. It leaves salva and nomeIniziale at their defaults, so a
// test that depends on either sets it on the returned copy.
Dialoghi::OpzioniFile opzioniApri(const QString& cartella)
{
    Dialoghi::OpzioniFile o;
    o.titolo = QStringLiteral("Apri scheda di documentazione");
    // Qt matches files by the pattern in parentheses. That part is hidden by
    // HideNameFilterDetails, so the pattern is also spelled out in the visible label.
    o.filtro = QStringLiteral("Scheda docum. *.vd4 (*.vd4)");
    o.estensione = QStringLiteral("vd4");
    o.cartellaIniziale = cartella;
    return o;
}

} // namespace

// QTest runs the private slots as tests; a slot ending in _data fills the rows for the slot of the
// same name without that ending.
class TestDialoghi : public QObject
{
    Q_OBJECT
private slots:
    void messaggio_data()
    {
        using P = Dialoghi::Pulsanti;
        using I = Dialoghi::Icona;
        using R = Dialoghi::Risposta;
        QTest::addColumn<P>("pulsanti");
        QTest::addColumn<I>("icona");
        QTest::addColumn<int>("premuto"); // a QMessageBox::StandardButton, or 0 for Escape
        QTest::addColumn<int>("attesiPulsanti");
        QTest::addColumn<int>("attesaIcona");
        QTest::addColumn<R>("risposta");
        // The button sets are compared as whole flag values, so one button too many fails a row
        // just as a missing one does.
        const int sna = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        const int oa = QMessageBox::Ok | QMessageBox::Cancel;
        QTest::newRow("save prompt: Yes") << P::SiNoAnnulla << I::Domanda << int(QMessageBox::Yes)
                                          << sna << int(QMessageBox::Question) << R::Si;
        QTest::newRow("save prompt: No") << P::SiNoAnnulla << I::Domanda << int(QMessageBox::No)
                                         << sna << int(QMessageBox::Question) << R::No;
        QTest::newRow("save prompt: Cancel")
            << P::SiNoAnnulla << I::Domanda << int(QMessageBox::Cancel) << sna
            << int(QMessageBox::Question) << R::Annulla;
        QTest::newRow("save prompt: Escape")
            << P::SiNoAnnulla << I::Domanda << 0 << sna << int(QMessageBox::Question) << R::Annulla;
        // The recovery question: Escape keeps the copy for the next start (its Cancel is hidden).
        QTest::newRow("recovery: Yes") << P::SiNo << I::Nessuna << int(QMessageBox::Yes) << sna
                                       << int(QMessageBox::NoIcon) << R::Si;
        QTest::newRow("recovery: No") << P::SiNo << I::Nessuna << int(QMessageBox::No) << sna
                                      << int(QMessageBox::NoIcon) << R::No;
        // With only Yes and No, Qt would take Escape as No, the one button with that role. A
        // Cancel button takes the key instead, which is why the expected set is sna even for SiNo
        // and the answer is Annulla.
        QTest::newRow("recovery: Escape is not No")
            << P::SiNo << I::Nessuna << 0 << sna << int(QMessageBox::NoIcon) << R::Annulla;
        QTest::newRow("overwrite: OK") << P::OkAnnulla << I::Avviso << int(QMessageBox::Ok) << oa
                                       << int(QMessageBox::Warning) << R::Ok;
        QTest::newRow("overwrite: Escape")
            << P::OkAnnulla << I::Avviso << 0 << oa << int(QMessageBox::Warning) << R::Annulla;
        QTest::newRow("format error: OK")
            << P::Ok << I::Errore << int(QMessageBox::Ok) << int(QMessageBox::Ok)
            << int(QMessageBox::Critical) << R::Ok;
        // When a box has a single button, Qt gives Escape to it, so the answer here is Ok and not
        // Annulla.
        QTest::newRow("warning without icon: Escape")
            << P::Ok << I::Nessuna << 0 << int(QMessageBox::Ok) << int(QMessageBox::NoIcon)
            << R::Ok;
    }
    void messaggio()
    {
        QFETCH(Dialoghi::Pulsanti, pulsanti);
        QFETCH(Dialoghi::Icona, icona);
        QFETCH(int, premuto);
        QFETCH(int, attesiPulsanti);
        QFETCH(int, attesaIcona);
        QFETCH(Dialoghi::Risposta, risposta);
        QString testo, titolo;
        // No icon has the value -1, while NoIcon is 0. A box that never appeared therefore cannot
        // pass the rows that expect no icon.
        int visti = 0, iconaVista = -1;
        QuandoModale([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box)
                return;
            // Values are copied out before the box is closed and compared later in the test
            // function: a failing QCOMPARE returns from the function it stands in, which here
            // would be just the callback.
            testo = box->text();
            titolo = box->windowTitle();
            visti = int(box->standardButtons());
            iconaVista = int(box->icon());
            // Escape is sent as a real key press, so that the box's own choice of escape button is
            // what gets tested.
            if (premuto)
                box->button(QMessageBox::StandardButton(premuto))->click();
            else
                QTest::keyClick(box, Qt::Key_Escape);
        });
        const auto r = DialoghiQt().messaggio(
            nullptr, QStringLiteral("Vuoi salvare i dati prima di procedere?"),
            QStringLiteral("Dati modificati"), pulsanti, icona);
        QCOMPARE(testo, QStringLiteral("Vuoi salvare i dati prima di procedere?"));
        QCOMPARE(titolo, QStringLiteral("Dati modificati"));
        QCOMPARE(visti, attesiPulsanti);
        QCOMPARE(iconaVista, attesaIcona);
        QCOMPARE(r, risposta);
    }

    void impostazioniFile_data()
    {
        QTest::addColumn<bool>("salva");
        QTest::newRow("open") << false;
        QTest::newRow("save") << true;
    }
    // Both rows expect the same settings apart from the accept mode, so opening and saving cannot
    // drift apart unnoticed.
    void impostazioniFile()
    {
        QFETCH(bool, salva);
        QTemporaryDir cartella;
        QVERIFY(cartella.isValid());
        auto o = opzioniApri(cartella.path());
        o.salva = salva;
        o.nomeIniziale = QStringLiteral("ultima.vd4");
        QFileDialog d;
        DialoghiQt::ConfiguraDialogoFile(d, o);
        QCOMPARE(d.windowTitle(), o.titolo);
        QCOMPARE(d.acceptMode(), salva ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // AnyFile holds for opening too: ExistingFile would refuse a name that is not on disk,
        // which the "open: missing file" row of nomeFile needs accepted.
        QCOMPARE(d.fileMode(), QFileDialog::AnyFile);
        QVERIFY(d.testOption(QFileDialog::DontConfirmOverwrite));
        QCOMPARE(d.nameFilters(), QStringList{o.filtro});
        QVERIFY(d.testOption(QFileDialog::HideNameFilterDetails));
        QCOMPARE(d.defaultSuffix(), QStringLiteral("vd4"));
        // Canonical paths are compared because the temporary folder may be reached through a
        // symbolic link, and two spellings of one folder would differ as text.
        QCOMPARE(QDir(d.directory()).canonicalPath(), QDir(cartella.path()).canonicalPath());
        // The name field is found by the object name that Qt's own widget dialog gives it. This
        // leans on Qt's internals, hence the check before it is used.
        auto* nome = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(nome);
        QCOMPARE(nome->text(), QStringLiteral("ultima.vd4"));
    }

    // The open dialog takes a name that does not exist, and adds the extension to a bare name;
    // the save dialog takes an existing name without asking.
    void nomeFile_data()
    {
        QTest::addColumn<bool>("salva");
        QTest::addColumn<QString>("scritto");
        QTest::addColumn<bool>("esiste");
        QTest::addColumn<QString>("atteso");
        QTest::newRow("open: missing file") << false << "manca.vd4" << false << "manca.vd4";
        QTest::newRow("open: bare name") << false << "manca" << false << "manca.vd4";
        QTest::newRow("save: existing file, no question") << true << "c'e.vd4" << true << "c'e.vd4";
        QTest::newRow("save: bare name") << true << "nuova" << false << "nuova.vd4";
    }
    void nomeFile()
    {
        QFETCH(bool, salva);
        QFETCH(QString, scritto);
        QFETCH(bool, esiste);
        QFETCH(QString, atteso);
        QTemporaryDir cartella;
        QVERIFY(cartella.isValid());
        // The file is created empty under the typed name, and f closes it at the end of this
        // block, before the dialog opens.
        if (esiste) {
            QFile f(cartella.filePath(scritto));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        auto o = opzioniApri(cartella.path());
        o.salva = salva;
        // Counts the file dialog itself and any overwrite question. The expected 1 thus rules out
        // both a question (2) and a dialog that never opened (0).
        int finestreModali = 0;
        QuandoModale([&](QWidget* w) {
            auto* d = qobject_cast<QFileDialog*>(w);
            if (!d)
                return;
            ++finestreModali;
            d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(scritto);
            // An overwrite question would open inside accept(): count it and dismiss it.
            QTimer::singleShot(0, qApp, [&]() {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    ++finestreModali;
                    box->reject();
                }
            });
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object. If it opened a question it would not return until that closed, so the
            // timer has to be queued before this call.
            QMetaObject::invokeMethod(d, "accept");
        });
        const QString scelto = DialoghiQt().nomeFile(nullptr, o);
        QCOMPARE(finestreModali, 1);
        QCOMPARE(scelto, cartella.filePath(atteso));
    }

    void nomeFileAnnullato()
    {
        QTemporaryDir cartella;
        QuandoModale([](QWidget* w) {
            if (auto* d = qobject_cast<QFileDialog*>(w))
                QMetaObject::invokeMethod(d, "reject");
        });
        // Cancelling gives an empty name. QString compares null and empty as equal, so either
        // passes.
        QCOMPARE(DialoghiQt().nomeFile(nullptr, opzioniApri(cartella.path())), QString());
    }

    void opzioniStampa()
    {
        // The dialog works on this printer through a pointer, so the printer is declared first and
        // outlives it.
        QPrinter stampante;
        QPrintDialog d(&stampante);
        // The three options are switched on first; otherwise the checks below could pass just
        // because Qt leaves them off by default.
        d.setOptions(d.options() | QAbstractPrintDialog::PrintPageRange |
                     QAbstractPrintDialog::PrintSelection | QAbstractPrintDialog::PrintCurrentPage);
        DialoghiQt::ConfiguraDialogoStampa(d);
        QVERIFY(!d.testOption(QAbstractPrintDialog::PrintPageRange));
        QVERIFY(!d.testOption(QAbstractPrintDialog::PrintSelection));
        QVERIFY(!d.testOption(QAbstractPrintDialog::PrintCurrentPage));
        QVERIFY(d.testOption(QAbstractPrintDialog::PrintToFile));
        QCOMPARE(d.printRange(), QAbstractPrintDialog::AllPages);
    }

    // Printing to a file offers the name given, as the dialog shows it; a file the printer was
    // given before stays.
    void fileStampaSuggerito_data()
    {
        // The output file already set on the printer; empty means none was set.
        QTest::addColumn<QString>("fileStampante");
        QTest::addColumn<QString>("suggerito");
        QTest::addColumn<QString>("atteso");
        QTest::newRow("suggerito") << ""
                                   << "/tmp/s/scheda.pdf"
                                   << "/tmp/s/scheda.pdf";
        QTest::newRow("gia' scelto") << "/tmp/a.pdf"
                                     << "/tmp/s/scheda.pdf"
                                     << "/tmp/a.pdf";
    }
    void fileStampaSuggerito()
    {
        QFETCH(QString, fileStampante);
        QFETCH(QString, suggerito);
        QFETCH(QString, atteso);
        QPrinter stampante;
        if (!fileStampante.isEmpty())
            stampante.setOutputFileName(fileStampante);
        QStringList visti;
        QuandoModale([&](QWidget* w) {
            if (auto* d = qobject_cast<QPrintDialog*>(w)) {
                // The user picks printing to a file, the last entry of Qt's printer list.
                for (auto* c : d->findChildren<QComboBox*>(QStringLiteral("printers")))
                    c->setCurrentIndex(c->count() - 1);
                // Read after the printer choice above, since the field must show its name for
                // printing to a file. Each field found adds an entry, so comparing with a one-item
                // list also proves there is exactly one.
                for (auto* e : d->findChildren<QLineEdit*>(QStringLiteral("filename")))
                    visti << e->text();
                d->reject();
            }
        });
        // The callback rejects the dialog, so stampa must return false.
        QVERIFY(!DialoghiQt().stampa(nullptr, stampante, suggerito));
        QCOMPARE(visti, QStringList{atteso});
    }

    // A relative name typed into the output file's field is the proposal's folder's, whatever
    // the program's working folder (Return in the field, as a user ends it).
    void nomeRelativoNellaCartellaProposta_data()
    {
        QTest::addColumn<QString>("scritto");
        QTest::addColumn<QString>("atteso"); // in the card's folder
        QTest::newRow("bare name") << "altro.pdf"
                                   << "altro.pdf";
        QTest::newRow("subfolder and dot-dot") << "sotto/../copia.pdf"
                                               << "copia.pdf";
    }
    void nomeRelativoNellaCartellaProposta()
    {
        QFETCH(QString, scritto);
        QFETCH(QString, atteso);
        // The proposal lies in schede while the program works in altrove. Keeping them apart makes
        // a name resolved against the wrong folder show up.
        QTemporaryDir schede, altrove;
        QVERIFY(QDir(schede.path()).mkdir(QStringLiteral("sotto")));
        const QString prima = QDir::currentPath();
        QVERIFY(QDir::setCurrent(altrove.path()));
        QPrinter stampante;
        QuandoModale([&](QWidget* w) {
            if (auto* d = qobject_cast<QPrintDialog*>(w)) {
                for (auto* c : d->findChildren<QComboBox*>(QStringLiteral("printers")))
                    c->setCurrentIndex(c->count() - 1);
                auto* e = d->findChild<QLineEdit*>(QStringLiteral("filename"));
                e->setFocus();
                // Selecting the proposed name makes the typed one replace it instead of being
                // added to it.
                e->selectAll();
                QTest::keyClicks(e, scritto);
                QTest::keyClick(e, Qt::Key_Return);
            }
        });
        const bool accettato =
            DialoghiQt().stampa(nullptr, stampante, schede.filePath(QStringLiteral("s.pdf")));
        // The working folder belongs to the whole process. It is restored before the first check
        // that could leave the function, and before altrove is deleted.
        QDir::setCurrent(prima);
        QVERIFY(accettato);
        // For "sotto/../copia.pdf" the proposal's folder is put in front and the dot-dot resolved,
        // so the printer must hold copia.pdf directly in schede.
        QCOMPARE(stampante.outputFileName(), schede.filePath(atteso));
        QVERIFY(QDir(altrove.path()).isEmpty());
    }

    void nomeFileStampaIntero_data()
    {
        QTest::addColumn<QString>("scritto");
        QTest::addColumn<QString>("proposto");
        QTest::addColumn<QString>("atteso");
        QTest::newRow("absolute stays") << "/a/b.pdf"
                                        << "/s/c.pdf"
                                        << "/a/b.pdf";
        // The proposal lends only its folder: "/s/c.pdf" gives "/s", and "b.pdf" becomes
        // "/s/b.pdf".
        QTest::newRow("relative beside the proposal") << "b.pdf"
                                                      << "/s/c.pdf"
                                                      << "/s/b.pdf";
        QTest::newRow("no proposal to go by") << "b.pdf"
                                              << ""
                                              << "b.pdf";
        // An empty name must not be joined to the folder, or the result would name "/s" itself.
        QTest::newRow("empty stays empty") << ""
                                           << "/s/c.pdf"
                                           << "";
    }
    void nomeFileStampaIntero()
    {
        QFETCH(QString, scritto);
        QFETCH(QString, proposto);
        QFETCH(QString, atteso);
        QCOMPARE(NomeFileStampaIntero(scritto, proposto), atteso);
    }

    // From the menu: the same box, shown modally again, where it was left.
    void informazioniDalMenu()
    {
        // The box lives on the stack and is declared before d, so it is still there for as long as
        // d may use the pointer.
        TAboutBox box;
        DialoghiQt d;
        d.impostaInformazioni(&box);
        int mostrate = 0;
        QPoint prima;
        QuandoModale([&](QWidget* w) {
            // Comparing addresses proves that this very box is shown, and not a new one of the
            // same class.
            if (w == &box) {
                ++mostrate;
                box.move(40, 30);
                box.reject();
            }
        });
        d.informazioni(nullptr);
        QuandoModale([&](QWidget* w) {
            if (w == &box) {
                ++mostrate;
                // Read while the box is open and before anything moves it, so it is the position
                // the second showing chose. The first was closed by reject and this one by accept.
                prima = box.pos();
                box.accept();
            }
        });
        d.informazioni(nullptr);
        QCOMPARE(mostrate, 2);
        QCOMPARE(prima, QPoint(40, 30));
    }

    // Qt's own buttons speak Italian once the translation is loaded.
    void traduzioneQt()
    {
        // The translation has to be loaded before the box is built, because the standard buttons
        // take their texts when they are created.
        QVERIFY(app()->caricaTraduzioneQt());
        QMessageBox box(QMessageBox::Question, "t", "x",
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // The ampersand that marks a button's shortcut letter is dropped, so the check does not
        // depend on where the translation puts it.
        QCOMPARE(box.button(QMessageBox::Yes)->text().remove('&'), QStringLiteral("Sì"));
        QCOMPARE(box.button(QMessageBox::No)->text().remove('&'), QStringLiteral("No"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text().remove('&'), QStringLiteral("Annulla"));
    }
};

// The .moc file is included below because a class with Q_OBJECT is defined in this .cpp file.
VENDRISA_TEST_MAIN(TestDialoghi)
#include "test_dialoghi.moc"
