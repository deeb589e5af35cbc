#include "superficie_differita.h"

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
            if (destinazione.FontName() != e.font)
                destinazione.SetFontName(e.font);
            if (destinazione.FontSize() != e.dimensione)
                destinazione.SetFontSize(e.dimensione);
            if (destinazione.FontStyle() != e.stile)
                destinazione.SetFontStyle(e.stile);
            destinazione.TextOut(e.x, e.y, e.testo);
            break;
        case EventoSuperficie::Tipo::MessageBox:
            break;
        }
    }
}

} // namespace vendrisa
