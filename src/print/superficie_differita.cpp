#include "superficie_differita.h"

#include <algorithm>
#include <utility>

namespace vendrisa
{

void SuperficieDifferita::Registra(EventoSuperficie::Tipo tipo, int x, int y, std::string testo)
{
    EventoSuperficie e;
    e.tipo = tipo;
    e.pagina = pagina_;
    e.x = x;
    e.y = y;
    e.testo = std::move(testo);
    e.font = misure_.FontName();
    e.dimensione = misure_.FontSize();
    e.stile = misure_.FontStyle();
    if (tipo == EventoSuperficie::Tipo::TextOut) {
        e.parte = parte_;
        e.nuovaParte = std::exchange(nuovaParte_, false);
        e.arredo = arredo_;
    }
    eventi_.push_back(std::move(e));
}

void SuperficieDifferita::BeginDoc()
{
    pagina_ = 1;
    Registra(EventoSuperficie::Tipo::BeginDoc);
}

void SuperficieDifferita::NewPage()
{
    ++pagina_;
    Registra(EventoSuperficie::Tipo::NewPage);
}

void SuperficieDifferita::EndDoc()
{
    Registra(EventoSuperficie::Tipo::EndDoc);
    pagina_ = 0;
}

void SuperficieDifferita::TextOut(int x, int y, const std::string& testo)
{
    Registra(EventoSuperficie::Tipo::TextOut, x, y, testo);
}

std::vector<int> OrdineDellePagine(int pagine, int copie, bool fascicolate, bool inversa)
{
    std::vector<int> ordine;
    if (pagine <= 0 || copie <= 0)
        return ordine;
    ordine.reserve(static_cast<size_t>(pagine) * static_cast<size_t>(copie));
    if (fascicolate) {
        for (int c = 0; c < copie; ++c)
            for (int p = 1; p <= pagine; ++p)
                ordine.push_back(p);
    } else {
        for (int p = 1; p <= pagine; ++p)
            ordine.insert(ordine.end(), static_cast<size_t>(copie), p);
    }
    if (inversa)
        std::reverse(ordine.begin(), ordine.end());
    return ordine;
}

void SuperficieDifferita::Disegna(const EventoSuperficie& e, SuperficiePagina& destinazione)
{
    if (destinazione.FontName() != e.font)
        destinazione.SetFontName(e.font);
    if (destinazione.FontSize() != e.dimensione)
        destinazione.SetFontSize(e.dimensione);
    if (destinazione.FontStyle() != e.stile)
        destinazione.SetFontStyle(e.stile);
    if (e.nuovaParte)
        destinazione.NuovaParte(e.parte);
    destinazione.Arredo(e.arredo);
    destinazione.TextOut(e.x, e.y, e.testo);
}

int SuperficieDifferita::Pagine() const
{
    int n = 0;
    for (const EventoSuperficie& e : eventi_) {
        if (e.tipo == EventoSuperficie::Tipo::BeginDoc)
            n = 1;
        else if (e.tipo == EventoSuperficie::Tipo::NewPage)
            ++n;
    }
    return n;
}

void SuperficieDifferita::RiproduciPagina(int pagina, SuperficiePagina& destinazione) const
{
    // The last document only: its events follow its BeginDoc.
    size_t inizio = 0;
    for (size_t i = 0; i < eventi_.size(); ++i) {
        if (eventi_[i].tipo == EventoSuperficie::Tipo::BeginDoc)
            inizio = i;
    }
    for (size_t i = inizio; i < eventi_.size(); ++i) {
        const EventoSuperficie& e = eventi_[i];
        if (e.tipo == EventoSuperficie::Tipo::TextOut && e.pagina == pagina)
            Disegna(e, destinazione);
    }
}

void SuperficieDifferita::Riproduci(SuperficiePagina& destinazione) const
{
    for (const EventoSuperficie& e : eventi_) {
        switch (e.tipo) {
        case EventoSuperficie::Tipo::BeginDoc:
            destinazione.BeginDoc();
            break;
        case EventoSuperficie::Tipo::NewPage:
            destinazione.NewPage();
            break;
        case EventoSuperficie::Tipo::EndDoc:
            destinazione.EndDoc();
            break;
        case EventoSuperficie::Tipo::TextOut:
            Disegna(e, destinazione);
            break;
        case EventoSuperficie::Tipo::MessageBox:
            break;
        }
    }
}

} // namespace vendrisa
