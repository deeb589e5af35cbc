#pragma once
// The two ways a card reaches paper: a PDF in memory, the same for the editor and vd4, and a
// device (a real printer) opened only after the whole print-out has been laid out. Both
// measure alike, so a card breaks into the same lines and pages in either.

#include "superficie_pdf.h"
#include "superficie_qt.h"

#include "card/scheda.h"

#include <QPageLayout>

#include <memory>
#include <string>
#include <vector>

class QPagedPaintDevice;

namespace vendrisa
{

// Print-outs of cards, one after the other, into one PDF (600 dpi, no page margins, A4
// portrait unless told otherwise), held in memory or handed to an output as each page ends.
class DocumentoPdf
{
public:
    explicit DocumentoPdf(SuperficieQt::Avviso avviso, const QPageLayout& pagina = PaginaPdf());
    // Into uscita, which must outlive the document; what uscita's Scrivi throws leaves through
    // Aggiungi or Chiudi, and the document is then given up.
    DocumentoPdf(UscitaPdf& uscita, SuperficieQt::Avviso avviso,
                 const QPageLayout& pagina = PaginaPdf());
    DocumentoPdf(const DocumentoPdf&) = delete;
    DocumentoPdf& operator=(const DocumentoPdf&) = delete;

    // One print-out of the card, from a page of its own; its page numbers start from 1.
    // Throws std::runtime_error when the writer fails.
    void Aggiungi(const Scheda& scheda);
    // copie print-outs of the card, laid out once, in the page order of OrdineDellePagine.
    void Aggiungi(const Scheda& scheda, int copie, bool fascicolate, bool inversa);
    int Stampe() const { return stampe_; }
    // PDF pages so far: the 0-based page where the next print-out begins.
    int Pagine() const { return superficie_.PagineDispositivo(); }
    // Ends the PDF, with the document title (UTF-8; none when empty) and the outline given,
    // and gives its bytes when it was kept in memory (none when nothing was added, or when it
    // went to an output). Throws std::runtime_error when the writer fails,
    // ErroreScritturaPdf for a bookmark beyond the last page. One PDF per document: Aggiungi
    // and Chiudi after Chiudi throw std::logic_error.
    std::string Chiudi(const std::string& titolo = {},
                       const std::vector<SegnalibroPdf>& indice = {});

private:
    SuperficiePdf superficie_;
    int stampe_ = 0;
};

class SuperficieDifferita;

// A print-out of the card laid out once against a device's measurements, with the device left
// closed, and kept: drawn on that device, or on one that measures alike (a preview of it), as
// often as asked. The device measured must outlive the object.
class StampaImpaginata
{
public:
    StampaImpaginata(const Scheda& scheda, QPagedPaintDevice& misure,
                     const SuperficieQt::Avviso& avviso);
    ~StampaImpaginata();
    StampaImpaginata(const StampaImpaginata&) = delete;
    StampaImpaginata& operator=(const StampaImpaginata&) = delete;

    int Pagine() const;
    // Opens dispositivo, draws every page on it and closes it. Throws std::runtime_error when
    // the device cannot be opened or reports a failure when it is closed.
    void Disegna(QPagedPaintDevice& dispositivo) const;

private:
    std::unique_ptr<SuperficieQt> misure_;
    std::unique_ptr<SuperficieDifferita> impaginata_;
};

// Lays the card out against the device's measurements first; only then opens the device and
// draws it, so that a failure in the layout sends nothing. Throws std::runtime_error when the
// device cannot be opened or reports a failure when it is closed.
void StampaSuDispositivo(const Scheda& scheda, QPagedPaintDevice& dispositivo,
                         const SuperficieQt::Avviso& avviso);

inline constexpr const char* TestoStampaNonCompletata = "Impossibile completare la stampa";

} // namespace vendrisa
