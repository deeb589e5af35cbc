#pragma once
// The organiser's introduction that vd4 sito and vd4 pdf --libretto put before the cards.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vendrisa::cli
{

// A regular file (a FIFO would hang the run) of at most 64 KB of UTF-8 text, read before
// anything is touched, in paragraphs (see ParagrafiIntroduzione). Nullopt, the reason told on
// err after "comando: file: ", when it cannot be read or is not UTF-8.
std::optional<std::vector<std::string>>
LeggiIntroduzione(const std::string& percorso, const std::string& comando, std::ostream& err);

} // namespace vendrisa::cli
