#pragma once
// A memo's text as a card file brings it in: lines of about 75 characters, an empty line
// between paragraphs, until the lines and their line ends reach the given bytes.

#include "card/scheda.h"

#include <cstddef>
#include <string>
#include <utility>

namespace vendrisa::banco
{

inline Righe RigheDiProva(std::size_t byte)
{
    const std::string parole = "la classe ha costruito un archivio delle piante del giardino "
                               "della scuola con le schede di ogni specie e le fotografie ";
    Righe righe;
    std::size_t totale = 0;
    for (std::size_t i = 0; totale < byte; ++i) {
        std::string r = parole.substr(i % 40, 75);
        if (righe.size() % 9 == 8)
            r.clear();
        totale += r.size() + 2;
        righe.push_back(std::move(r));
    }
    return righe;
}

} // namespace vendrisa::banco
