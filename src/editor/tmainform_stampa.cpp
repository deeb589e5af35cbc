// The print command: the print dialog, then the card to a PDF file through the same path as
// vd4 pdf, or to a printer once the whole print-out has been laid out; and the print preview.

#include "tmainform.h"

#include "card/file_sicuro.h"
#include "card/qt/testo_qt.h"
#include "print/qt/invio_stampa.h"
#include "print/qt/stampa_qt.h"
#include "tanteprima.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrintEngine>
#include <QPrinter>

#include <stdexcept>
#include <string_view>

namespace vendrisa
{

namespace
{

// Qt's key for the CUPS job options that the printer's own settings dialog chooses (paper
// source, pages per sheet and the like); Qt keeps it private, and an engine without it ignores
// the key.
constexpr auto OpzioniCups = QPrintEngine::PrintEnginePropertyKey(0xfe00);

} // namespace

QString FileStampaPer(const QString& nomeScheda)
{
    if (nomeScheda.isEmpty())
        return {};
    const QFileInfo scheda(nomeScheda);
    return scheda.dir().absoluteFilePath(scheda.completeBaseName() + QStringLiteral(".pdf"));
}

std::unique_ptr<QPrinter> NuovaStampante(const QPrinter& scelta)
{
    auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    p->setOutputFormat(QPrinter::NativeFormat);
    p->setPrinterName(scelta.printerName());
    // The resolution of every PDF, so that the margins and the page breaks are the same on paper.
    p->setResolution(RisoluzioneStampa);
    p->setPageLayout(scelta.pageLayout());
    p->setCopyCount(scelta.copyCount());
    p->setCollateCopies(scelta.collateCopies());
    p->setPageOrder(scelta.pageOrder());
    p->setDuplex(scelta.duplex());
    p->setColorMode(scelta.colorMode());
    p->printEngine()->setProperty(OpzioniCups, scelta.printEngine()->property(OpzioniCups));
    return p;
}

void TMainForm::Stampa1Click()
{
    protetto([&] {
        if (!stampante_)
            stampante_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        if (!dialoghi_.stampa(this, *stampante_, FileStampaPer(documento_.NomeFile())))
            return;
        const Scheda scheda = schedaCorrente();
        if (stampante_->outputFormat() == QPrinter::PdfFormat)
            stampaSuFile(scheda, *stampante_);
        else
            stampaSuStampante(scheda, *stampante_);
    });
}

void TMainForm::Anteprima1Click()
{
    protetto([&] {
        TAnteprima anteprima(schedaCorrente(), dialoghi_, stampante_.get(), this);
        if (!dialoghi_.anteprima(anteprima))
            return;
        if (!stampante_)
            stampante_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        anteprima.applicaScelta(*stampante_);
        Stampa1Click();
    });
}

void TMainForm::stampaSuFile(const Scheda& scheda, const QPrinter& scelta)
{
    const QString nome = scelta.outputFileName();
    if (nome.isEmpty())
        throw std::runtime_error("Manca il nome del file di stampa");
    DocumentoPdf documento(
        [this](const std::string& testo, const std::string& titolo) {
            dialoghi_.messaggio(this, DaCp1252(testo), DaCp1252(titolo), Dialoghi::Pulsanti::Ok,
                                Dialoghi::Icona::Nessuna);
        },
        scelta.pageLayout());
    // Copies, their collation and the page order are the printer's business on paper; in a
    // file they are pages of their own.
    documento.Aggiungi(scheda, scelta.copyCount(), scelta.collateCopies(),
                       scelta.pageOrder() == QPrinter::LastPageFirst);
    SalvaFileSicuro(QFile::encodeName(nome).toStdString(), documento.Chiudi());
}

void TMainForm::stampaSuStampante(const Scheda& scheda, const QPrinter& scelta)
{
    const std::unique_ptr<QPrinter> stampante = NuovaStampante(scelta);
    const std::string nome = scelta.printerName().toStdString();
    // A printer that went away after the dialog: Qt leaves the new device without a printer
    // (or turns it into a PDF with no file), and the print-out would vanish without a word.
    if (stampante->outputFormat() != QPrinter::NativeFormat ||
        stampante->printerName() != scelta.printerName())
        throw std::runtime_error(TestoStampanteNonDisponibile(nome));
    StampaSuDispositivo(scheda, *stampante,
                        [this](const std::string& testo, const std::string& titolo) {
                            dialoghi_.messaggio(this, DaCp1252(testo), DaCp1252(titolo),
                                                Dialoghi::Pulsanti::Ok, Dialoghi::Icona::Nessuna);
                        });
    // The device is closed now, and the job handed over (or refused) on this thread, with no
    // other request to the print service in between.
    const EsitoInvio esito = UltimoInvio();
    if (!esito.accettato())
        throw std::runtime_error(TestoInvioFallito(nome, esito));
}

} // namespace vendrisa
