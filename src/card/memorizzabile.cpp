#include "memorizzabile.h"

#include "cp1252.h"

namespace vendrisa
{

NonMemorizzabile MotivoNonMemorizzabile(char32_t c)
{
    if (c == U'\r')
        return NonMemorizzabile::RitornoACapo;
    if (c == 0x1A)
        return NonMemorizzabile::FineDati;
    if (!ByteDaCarattere(c))
        return NonMemorizzabile::FuoriCodifica;
    return NonMemorizzabile::No;
}

bool ByteMemorizzabile(unsigned char b)
{
    return MotivoNonMemorizzabile(CarattereDaByte(b)) == NonMemorizzabile::No;
}

std::size_t PrimoNonMemorizzabile(std::string_view valore)
{
    for (std::size_t i = 0; i < valore.size(); ++i) {
        if (!ByteMemorizzabile(static_cast<unsigned char>(valore[i])))
            return i;
    }
    return std::string_view::npos;
}

bool InterruzioneDiRiga(char32_t c)
{
    return c == U'\n' || c == U'\r' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

TestoAmmesso AmmettiTesto(std::u32string_view arrivo, bool suUnaRiga)
{
    TestoAmmesso r;
    r.testo.reserve(arrivo.size());
    r.mappa.reserve(arrivo.size() + 1);
    for (std::size_t i = 0; i < arrivo.size(); ++i) {
        r.mappa.push_back(r.testo.size());
        const char32_t c = arrivo[i];
        if (InterruzioneDiRiga(c)) {
            if (c == U'\r' && i + 1 < arrivo.size() && arrivo[i + 1] == U'\n') {
                ++i;
                r.mappa.push_back(r.testo.size());
            }
            r.testo.push_back(suUnaRiga ? U' ' : U'\n');
        } else if (Memorizzabile(c)) {
            r.testo.push_back(c);
        } else {
            ++r.rifiutati;
        }
    }
    r.mappa.push_back(r.testo.size());
    return r;
}

} // namespace vendrisa
