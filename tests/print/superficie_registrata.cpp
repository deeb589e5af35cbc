#include "superficie_registrata.h"

#include <utility>

namespace vendrisa
{

SuperficieRegistrata::SuperficieRegistrata(int larghezzaPagina, int altezzaPagina, int altezzaTesto)
    : larghezza_(larghezzaPagina), altezza_(altezzaPagina), altezzaTesto_(altezzaTesto)
{
    avanzamenti_.fill(10);
}

void SuperficieRegistrata::ImpostaPagina(int larghezza, int altezza)
{
    larghezza_ = larghezza;
    altezza_ = altezza;
}

EventoSuperficie SuperficieRegistrata::Evento(EventoSuperficie::Tipo tipo) const
{
    EventoSuperficie e;
    e.tipo = tipo;
    e.pagina = pagina_;
    e.font = font_;
    e.dimensione = dimensione_;
    e.stile = stile_;
    return e;
}

void SuperficieRegistrata::BeginDoc()
{
    pagina_ = 1;
    eventi_.push_back(Evento(EventoSuperficie::Tipo::BeginDoc));
}

void SuperficieRegistrata::NewPage()
{
    ++pagina_;
    eventi_.push_back(Evento(EventoSuperficie::Tipo::NewPage));
}

void SuperficieRegistrata::EndDoc()
{
    eventi_.push_back(Evento(EventoSuperficie::Tipo::EndDoc));
    pagina_ = 0;
}

void SuperficieRegistrata::TextOut(int x, int y, const std::string& testo)
{
    EventoSuperficie e = Evento(EventoSuperficie::Tipo::TextOut);
    e.x = x;
    e.y = y;
    e.testo = testo;
    eventi_.push_back(std::move(e));
}

int SuperficieRegistrata::TextWidth(const std::string& testo)
{
    ++misurazioni_;
    caratteriMisurati_ += static_cast<long long>(testo.size());
    long long somma = 0;
    for (unsigned char c : testo)
        somma += avanzamenti_[c];
    return static_cast<int>(somma * dimensione_ / 10);
}

int SuperficieRegistrata::TextHeight(const std::string&)
{
    return altezzaTesto_;
}

void SuperficieRegistrata::MessageBox(const std::string& testo, const std::string& titolo)
{
    EventoSuperficie e = Evento(EventoSuperficie::Tipo::MessageBox);
    e.testo = testo;
    e.titolo = titolo;
    eventi_.push_back(std::move(e));
}

std::vector<EventoSuperficie> SuperficieRegistrata::Testi() const
{
    std::vector<EventoSuperficie> r;
    for (const auto& e : eventi_) {
        if (e.tipo == EventoSuperficie::Tipo::TextOut)
            r.push_back(e);
    }
    return r;
}

std::vector<EventoSuperficie> SuperficieRegistrata::TestiVisibili() const
{
    std::vector<EventoSuperficie> r;
    for (const auto& e : eventi_) {
        if (e.tipo == EventoSuperficie::Tipo::TextOut && !e.testo.empty())
            r.push_back(e);
    }
    return r;
}

int SuperficieRegistrata::Conta(EventoSuperficie::Tipo tipo) const
{
    int n = 0;
    for (const auto& e : eventi_) {
        if (e.tipo == tipo)
            ++n;
    }
    return n;
}

void SuperficieRegistrata::Azzera()
{
    eventi_.clear();
    misurazioni_ = 0;
    caratteriMisurati_ = 0;
}

} // namespace vendrisa
