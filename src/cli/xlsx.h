#pragma once
// vd4 xlsx: the cards as a spreadsheet in which every value stays the text it is.

#include <ostream>
#include <string>
#include <vector>

namespace vendrisa::cli
{

// The header of the CSV and one row per valid card, every cell a text cell (a CAP or a
// phone number keeps its leading zeros), a bold frozen header with an autofilter, widths
// from the values, memos as one wrapped cell with their line breaks. The file is written
// beside uscita and renamed over it when complete; invalid cards are reported on err.
int ComandoXlsx(const std::vector<std::string>& file, const std::string& uscita, std::ostream& err);

} // namespace vendrisa::cli
