/*
 * Sends cards to a PDF or to a device through StampaScheda, which lays a card out on the surface
 * it is given. A single print-out in natural order goes straight to the PDF surface; copies,
 * reversed order and device printing go first to a SuperficieDifferita, whose pages are then
 * replayed. Chiudi ends the PDF, and nothing can be added after it.
 */
#include "stampa_qt.h"

#include "print/stampa_scheda.h"
#include "print/superficie_differita.h"

#include <QPagedPaintDevice>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace vendrisa
{

DocumentoPdf::DocumentoPdf(SuperficieQt::Avviso avviso, const QPageLayout& pagina)
    : superficie_(std::move(avviso), pagina)
{
}

DocumentoPdf::DocumentoPdf(UscitaPdf& uscita, SuperficieQt::Avviso avviso,
                           const QPageLayout& pagina)
    : superficie_(uscita, std::move(avviso), pagina)
{
}

void DocumentoPdf::Aggiungi(const Scheda& scheda)
{
    StampaScheda(scheda, superficie_);
    // Reached only when the whole print-out went through, so one that throws is not counted.
    ++stampe_;
}

void DocumentoPdf::Aggiungi(const Scheda& scheda, int copie, bool fascicolate, bool inversa)
{
    if (copie <= 1 && !inversa) {
        Aggiungi(scheda);
        return;
    }
    SuperficieDifferita impaginata(superficie_);
    StampaScheda(scheda, impaginata);
    const std::vector<int> ordine =
        OrdineDellePagine(impaginata.Pagine(), std::max(1, copie), fascicolate, inversa);
    // The copies share one BeginDoc and one EndDoc: four entries in ordine mean one BeginDoc and
    // three NewPage.
    for (size_t i = 0; i < ordine.size(); ++i) {
        if (i == 0)
            superficie_.BeginDoc();
        else
            superficie_.NewPage();
        impaginata.RiproduciPagina(ordine[i], superficie_);
    }
    superficie_.EndDoc();
    stampe_ += std::max(1, copie);
}

std::string DocumentoPdf::Chiudi(const std::string& titolo,
                                 const std::vector<SegnalibroPdf>& indice)
{
    return superficie_.Chiudi(titolo, indice);
}

// misure_ comes first because impaginata_ measures through it; the declaration order also makes
// impaginata_ go first on destruction.
StampaImpaginata::StampaImpaginata(const Scheda& scheda, QPagedPaintDevice& misure,
                                   const SuperficieQt::Avviso& avviso)
    : misure_(std::make_unique<SuperficieQt>(misure, avviso)),
      impaginata_(std::make_unique<SuperficieDifferita>(*misure_))
{
    StampaScheda(scheda, *impaginata_);
}

StampaImpaginata::~StampaImpaginata() = default;

int StampaImpaginata::Pagine() const
{
    return impaginata_->Pagine();
}

void StampaImpaginata::Disegna(QPagedPaintDevice& dispositivo) const
{
    // There is no notice here, so a message raised during the replay is dropped.
    SuperficieQt stampa(dispositivo, nullptr);
    impaginata_->Riproduci(stampa);
    if (!stampa.Chiudi())
        throw std::runtime_error(TestoStampaNonCompletata);
}

void StampaSuDispositivo(const Scheda& scheda, QPagedPaintDevice& dispositivo,
                         const SuperficieQt::Avviso& avviso)
{
    // Measured on the device, which stays closed while the layout runs.
    StampaImpaginata(scheda, dispositivo, avviso).Disegna(dispositivo);
}

} // namespace vendrisa
