#include "navigazione.h"

namespace vendrisa
{

namespace
{

bool valido(Taccuino t, int i)
{
    return i >= 0 && i < NumeroPagine(t);
}

std::vector<Scrittura> precedente(int o, int a, int b)
{
    switch (o) {
    case 0:
        if (!valido(Taccuino::Dati, a) || a == 0)
            return {};
        return {{Taccuino::Dati, a - 1}};
    case 1:
        if (!valido(Taccuino::Descrizione, b))
            return {};
        if (b == 0)
            return {{Taccuino::Esterno, 0}, {Taccuino::Dati, 2}};
        return {{Taccuino::Descrizione, 0}};
    case 2:
        return {{Taccuino::Descrizione, 1}, {Taccuino::Esterno, 1}};
    default:
        return {};
    }
}

std::vector<Scrittura> successivo(int o, int a, int b)
{
    switch (o) {
    case 0:
        if (!valido(Taccuino::Dati, a))
            return {};
        if (a == 2)
            return {{Taccuino::Esterno, 1}, {Taccuino::Descrizione, 0}};
        return {{Taccuino::Dati, a + 1}};
    case 1:
        if (!valido(Taccuino::Descrizione, b))
            return {};
        if (b == 1)
            return {{Taccuino::Esterno, 2}};
        return {{Taccuino::Descrizione, 1}};
    default:
        return {};
    }
}

} // namespace

int NumeroPagine(Taccuino t)
{
    switch (t) {
    case Taccuino::Esterno:
    case Taccuino::Dati:
        return 3;
    case Taccuino::Descrizione:
        return 2;
    }
    return 0;
}

std::vector<Scrittura> Navigazione(ComandoPagina comando, int o, int a, int b)
{
    switch (comando) {
    case ComandoPagina::PrimoParagrafo:
    case ComandoPagina::Scuola:
        return {{Taccuino::Dati, 0}, {Taccuino::Esterno, 0}};
    case ComandoPagina::PrecParagrafo:
        return precedente(o, a, b);
    case ComandoPagina::ProssimoParagrafo:
        return successivo(o, a, b);
    case ComandoPagina::Autori:
        return {{Taccuino::Dati, 1}, {Taccuino::Esterno, 0}};
    case ComandoPagina::Discipline:
        return {{Taccuino::Dati, 2}, {Taccuino::Esterno, 0}};
    case ComandoPagina::Descrizione:
        return {{Taccuino::Descrizione, 0}, {Taccuino::Esterno, 1}};
    case ComandoPagina::HardSoft:
        return {{Taccuino::Descrizione, 1}, {Taccuino::Esterno, 1}};
    case ComandoPagina::Commenti:
        return {{Taccuino::Esterno, 2}};
    }
    return {};
}

} // namespace vendrisa
