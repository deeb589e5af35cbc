#pragma once
// The names vd4 pdf gives its outline: one bookmark per card.

#include <string>

namespace vendrisa::cli
{

// The bookmark of one card: its title and its school, e.g. "Titolo — SM G. Pascoli".
// Windows-1252 values in, UTF-8 out.
std::string TitoloSegnalibro(const std::string& titolo, const std::string& tipoScuola,
                             const std::string& nomeScuola);

} // namespace vendrisa::cli
