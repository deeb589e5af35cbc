/*
 * Joins the booklet to a PDF surface: cards are laid out as they are added, and Chiudi draws them
 * and then closes the PDF with an outline built from the page numbers that drawing returned.
 */
#include "libretto_pdf.h"

#include <utility>

namespace vendrisa
{

LibrettoPdf::LibrettoPdf(UscitaPdf& uscita, SuperficieQt::Avviso avviso, const QPageLayout& pagina)
    : superficie_(uscita, std::move(avviso), pagina), libretto_(superficie_)
{
}

void LibrettoPdf::Aggiungi(const Scheda& scheda, std::string segnalibro)
{
    libretto_.Aggiungi(scheda);
    // Kept in the order of the cards, because Chiudi pairs bookmark i with the first page of card
    // i.
    segnalibri_.push_back(std::move(segnalibro));
}

PagineLibretto LibrettoPdf::Chiudi(const PresentazioneLibretto& presentazione,
                                   const std::string& titolo)
{
    superficie_.NumeriDiPagina();
    const PagineLibretto pagine = libretto_.Componi(presentazione);
    std::vector<SegnalibroPdf> indice;
    if (!pagine.schede.empty()) {
        indice.reserve(pagine.schede.size() + 1);
        indice.push_back({pagine.indice, SegnalibroIndice});
        for (std::size_t i = 0; i < pagine.schede.size(); ++i)
            indice.push_back({pagine.schede[i], segnalibri_[i]});
    }
    superficie_.Chiudi(titolo, indice);
    return pagine;
}

} // namespace vendrisa
