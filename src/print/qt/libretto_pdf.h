#pragma once
// The catalogue booklet as a PDF: written through the same surface as every PDF of the
// program, with an outline (the contents, then one bookmark a card at its first page), a
// document title and page labels that match the numbers in the footers.

#include "superficie_pdf.h"

#include "print/libretto.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vendrisa
{

class LibrettoPdf
{
public:
    // Into uscita, which must outlive the booklet; nothing reaches it before Chiudi.
    LibrettoPdf(UscitaPdf& uscita, SuperficieQt::Avviso avviso,
                const QPageLayout& pagina = PaginaPdf());
    LibrettoPdf(const LibrettoPdf&) = delete;
    LibrettoPdf& operator=(const LibrettoPdf&) = delete;

    // The card laid out now (avviso hears of its third page now); segnalibro: its bookmark,
    // UTF-8.
    void Aggiungi(const Scheda& scheda, std::string segnalibro);
    std::size_t Schede() const { return libretto_.Schede(); }

    // Writes the whole booklet; titolo: the document's title, UTF-8. Throws
    // std::runtime_error when the writer fails. Nothing is written without a card.
    PagineLibretto Chiudi(const PresentazioneLibretto& presentazione, const std::string& titolo);

private:
    SuperficiePdf superficie_;
    Libretto libretto_;
    std::vector<std::string> segnalibri_;
};

inline constexpr const char* SegnalibroIndice = "Indice";

} // namespace vendrisa
