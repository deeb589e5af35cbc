#pragma once
// Random memos for comparing the reflow with its reference: words of varied length, runs of
// blanks, leading and trailing blanks, empty lines, words wider than the page, lines without
// a blank.

#include "card/scheda.h"

#include <random>
#include <string>

namespace vendrisa
{

inline std::string ParolaCasuale(std::mt19937& rng, size_t lunghezza)
{
    static const std::string lettere = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                       "0123456789.,;:'!?-()\xe0\xe8\xe9\xec\xf2\xf9\t";
    std::uniform_int_distribution<size_t> d(0, lettere.size() - 1);
    std::string w;
    for (size_t i = 0; i < lunghezza; ++i)
        w += lettere[d(rng)];
    return w;
}

inline std::string RigaCasuale(std::mt19937& rng, int caratteriPerLarghezza)
{
    std::uniform_int_distribution<int> tipo(0, 19);
    const int t = tipo(rng);
    if (t == 0)
        return "";
    if (t == 1) // one word, possibly wider than the page
        return ParolaCasuale(rng, std::uniform_int_distribution<size_t>(
                                      1, static_cast<size_t>(3 * caratteriPerLarghezza))(rng));
    if (t == 2) // blanks only
        return std::string(std::uniform_int_distribution<size_t>(1, 6)(rng), ' ');
    const int maxParole = t < 5 ? 4 * caratteriPerLarghezza / 3 : 12;
    const int parole = std::uniform_int_distribution<int>(1, maxParole)(rng);
    std::uniform_int_distribution<int> lung(1, 12);
    std::uniform_int_distribution<int> caso(0, 29);
    std::string r;
    if (caso(rng) < 5)
        r.append(static_cast<size_t>(std::uniform_int_distribution<int>(1, 4)(rng)), ' ');
    for (int i = 0; i < parole; ++i) {
        if (i > 0)
            r.append(caso(rng) < 4
                         ? static_cast<size_t>(std::uniform_int_distribution<int>(2, 5)(rng))
                         : 1,
                     ' ');
        const int c = caso(rng);
        r += ParolaCasuale(rng, c == 0 ? static_cast<size_t>(caratteriPerLarghezza + 5)
                                       : static_cast<size_t>(lung(rng)));
    }
    if (caso(rng) < 5)
        r.append(static_cast<size_t>(std::uniform_int_distribution<int>(1, 4)(rng)), ' ');
    return r;
}

inline Righe MemoCasuale(std::mt19937& rng, int caratteriPerLarghezza)
{
    Righe righe(std::uniform_int_distribution<size_t>(1, 12)(rng));
    for (auto& r : righe)
        r = RigaCasuale(rng, caratteriPerLarghezza);
    return righe;
}

} // namespace vendrisa
