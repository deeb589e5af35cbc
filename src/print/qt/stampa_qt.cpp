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
    : buffer_(&dati_), pdf_(&buffer_)
{
    buffer_.open(QIODevice::WriteOnly);
    // The resolution first: the surface measures on the device as it is when built.
    PreparaPdf(pdf_, pagina);
    superficie_.emplace(pdf_, std::move(avviso));
}

void DocumentoPdf::Aggiungi(const Scheda& scheda)
{
    StampaScheda(scheda, *superficie_);
    ++stampe_;
}

void DocumentoPdf::Aggiungi(const Scheda& scheda, int copie, bool fascicolate, bool inversa)
{
    if (copie <= 1 && !inversa) {
        Aggiungi(scheda);
        return;
    }
    SuperficieDifferita impaginata(*superficie_);
    StampaScheda(scheda, impaginata);
    const std::vector<int> ordine =
        OrdineDellePagine(impaginata.Pagine(), std::max(1, copie), fascicolate, inversa);
    for (size_t i = 0; i < ordine.size(); ++i) {
        if (i == 0)
            superficie_->BeginDoc();
        else
            superficie_->NewPage();
        impaginata.RiproduciPagina(ordine[i], *superficie_);
    }
    superficie_->EndDoc();
    stampe_ += std::max(1, copie);
}

QByteArray DocumentoPdf::Chiudi()
{
    const bool ok = superficie_->Chiudi();
    buffer_.close();
    if (!ok)
        throw std::runtime_error(TestoStampaNonCompletata);
    return std::exchange(dati_, QByteArray());
}

void StampaSuDispositivo(const Scheda& scheda, QPagedPaintDevice& dispositivo,
                         const SuperficieQt::Avviso& avviso)
{
    // Measured on the device, which stays closed while the layout runs.
    SuperficieQt misure(dispositivo, avviso);
    SuperficieDifferita impaginata(misure);
    StampaScheda(scheda, impaginata);

    SuperficieQt stampa(dispositivo, nullptr);
    impaginata.Riproduci(stampa);
    if (!stampa.Chiudi())
        throw std::runtime_error(TestoStampaNonCompletata);
}

} // namespace vendrisa
