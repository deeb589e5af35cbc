#pragma once
// RFC 4180 CSV output of cards, in UTF-8.

#include "card/scheda.h"

#include <string>
#include <string_view>

namespace vendrisa::cli
{

// Appends one field, quoted (with quotes doubled) only when it holds a comma, a quote,
// a CR or an LF.
void AggiungiCampoCsv(std::string& dest, std::string_view testo);

// The header record: "file" and the 27 field names, ending with CR LF.
std::string IntestazioneCsv();

// One record ending with CR LF: the path (bytes that are not UTF-8 become U+FFFD), then
// the 27 values decoded from Windows-1252; a memo's lines are joined by LF.
std::string RecordCsv(std::string_view percorso, const Scheda& scheda);

} // namespace vendrisa::cli
