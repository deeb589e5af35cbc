// vd4 pdf: the print-out of many cards into one PDF.
#include "comandi.h"

#include "avanzamento.h"
#include "lettura.h"
#include "pdf_indice.h"

#include "card/cp1252.h"
#include "card/file_sicuro.h"
#include "print/qt/righe_memo.h"
#include "print/qt/stampa_qt.h"
#include "print/scrittura_pdf.h"

#include <QGuiApplication>

#include <exception>
#include <memory>
#include <string_view>

#include <sys/stat.h>

namespace vendrisa::cli
{

namespace
{

// The PDF goes to its file as it is written, through the safe road: memory does not grow with
// the PDF, and the old file stays whole unless every byte was written, flushed and closed.
class UscitaSuFile : public UscitaPdf
{
public:
    explicit UscitaSuFile(ScritturaSicura& file) : file_(file) {}
    void Scrivi(std::string_view byte) override { file_.Scrivi(byte); }

private:
    ScritturaSicura& file_;
};

// The PDF of every valid card, laid out as the editor lays it out after opening the card.
struct PdfComposto {
    std::size_t schede = 0; // cards printed
    int esito = EsitoOk;    // of the reading
};

// Reports the cards it cannot read and goes on; throws std::runtime_error when the PDF writer
// fails, ErroreIO when the file does.
PdfComposto ComponiPdf(const OpzioniPdf& o, UscitaPdf& uscita, Avanzamento& avanzamento)
{
    const std::string* corrente = nullptr;
    DocumentoPdf documento(uscita, [&](const std::string& testo, const std::string&) {
        avanzamento.messaggio() << *corrente << ": " << Cp1252aUtf8(testo) << '\n';
    });
    PdfComposto r;
    std::vector<SegnalibroPdf> segnalibri; // one per card, at its first page
    const auto messaggi = [&]() -> std::ostream& { return avanzamento.messaggio(); };
    // The progress is shown before each file is read: the next file's number once a card is
    // done, the first before the loop.
    avanzamento.mostra("schede", 0, o.file.size());
    r.esito = PerOgniFile(o.file, messaggi, [&](std::size_t i, const LetturaScheda& l) {
        if (!l.scheda) {
            avanzamento.messaggio() << l.messaggio << '\n';
        } else {
            corrente = &o.file[i];
            segnalibri.push_back(
                {documento.Pagine(),
                 TitoloSegnalibro(l.scheda->valore(Campo::ETitolo), l.scheda->valore(Campo::CBTipo),
                                  l.scheda->valore(Campo::ENomes))});
            documento.Aggiungi(SchedaDopoApertura(*l.scheda));
        }
        avanzamento.mostra("schede", i + 1, o.file.size());
    });
    r.schede = static_cast<std::size_t>(documento.Stampe());
    if (r.schede > 0)
        documento.Chiudi(r.schede == 1 ? segnalibri.front().titolo : "Schede di documentazione",
                         segnalibri);
    return r;
}

} // namespace

int ComandoPdf(const OpzioniPdf& o, std::ostream& err)
{
    if (!QGuiApplication::instance()) {
        err << "vd4 pdf: manca l'applicazione grafica (QGuiApplication)\n";
        return EsitoErrore;
    }
    for (const std::string& f : o.file) {
        if (StessoFile(f, o.uscita)) {
            err << "vd4 pdf: il file PDF " << o.uscita << " è anche una delle schede da leggere\n";
            return EsitoErrore;
        }
    }

    // The target is looked at before any card is read: one that may not be written is refused
    // at once.
    std::unique_ptr<ScritturaSicura> file;
    try {
        file = std::make_unique<ScritturaSicura>(o.uscita);
    } catch (const std::exception& e) {
        err << o.uscita << ": " << e.what() << '\n';
        return EsitoErrore;
    }
    UscitaSuFile uscita(*file);
    Avanzamento avanzamento(err, o.avanzamento, "vd4 pdf");
    PdfComposto pdf;
    try {
        pdf = ComponiPdf(o, uscita, avanzamento);
        if (pdf.schede > 0)
            file->Conferma();
    } catch (const std::exception& e) {
        // Unconfirmed, the target stays as it was.
        avanzamento.messaggio() << o.uscita << ": " << e.what() << '\n';
        return EsitoErrore;
    }
    if (pdf.schede == 0) {
        avanzamento.messaggio() << "vd4 pdf: nessuna scheda valida, " << o.uscita
                                << " non è stato scritto\n";
        return Peggiore(pdf.esito, EsitoNonValido);
    }
    return pdf.esito;
}

} // namespace vendrisa::cli
