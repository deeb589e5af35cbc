#include "ammissione.h"

#include "card/memorizzabile.h"

#include <algorithm>
#include <string>

namespace vendrisa
{

int TestoInCampo::posizioneDi(int pos) const
{
    if (pos < 0 || mappa.empty())
        return 0;
    return mappa[std::min(static_cast<std::size_t>(pos), mappa.size() - 1)];
}

TestoInCampo AmmettiInCampo(const QString& arrivo, bool suUnaRiga)
{
    // UTF-16 to characters, remembering where each UTF-16 position falls; a lone surrogate
    // stays a character of its own, which the card cannot store.
    std::u32string caratteri;
    std::vector<std::size_t> daUtf16;
    caratteri.reserve(static_cast<std::size_t>(arrivo.size()));
    daUtf16.reserve(static_cast<std::size_t>(arrivo.size()) + 1);
    for (qsizetype i = 0; i < arrivo.size(); ++i) {
        daUtf16.push_back(caratteri.size());
        const QChar c = arrivo.at(i);
        if (c.isHighSurrogate() && i + 1 < arrivo.size() && arrivo.at(i + 1).isLowSurrogate()) {
            caratteri.push_back(QChar::surrogateToUcs4(c, arrivo.at(i + 1)));
            daUtf16.push_back(caratteri.size() - 1);
            ++i;
        } else {
            caratteri.push_back(c.unicode());
        }
    }
    daUtf16.push_back(caratteri.size());

    const TestoAmmesso ammesso = AmmettiTesto(caratteri, suUnaRiga);
    TestoInCampo r;
    r.rifiutati = ammesso.rifiutati;
    r.testo.reserve(static_cast<qsizetype>(ammesso.testo.size()));
    // Every character a card can store lies in the Basic Multilingual Plane.
    for (char32_t c : ammesso.testo)
        r.testo.append(QChar(static_cast<char16_t>(c)));
    r.mappa.reserve(daUtf16.size());
    for (std::size_t p : daUtf16)
        r.mappa.push_back(static_cast<int>(ammesso.posizioneDi(p)));
    return r;
}

} // namespace vendrisa
