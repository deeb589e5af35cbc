#pragma once
// JSON Lines output of cards.

#include "card/scheda.h"

#include <string>
#include <string_view>

namespace vendrisa::cli
{

// Appends utf8 (well-formed UTF-8) as a JSON string: quotes, backslash and every control
// character below U+0020 are escaped (the controls as \u00XX).
void AggiungiStringaJson(std::string& dest, std::string_view utf8);

// Appends a path given as raw bytes. Well-formed UTF-8 is kept; each byte that is not part
// of a well-formed sequence is written as the lone surrogate \uDC80..\uDCFF (the
// "surrogateescape" convention), so the original bytes can be recovered.
void AggiungiPercorsoJson(std::string& dest, std::string_view percorso);

// One JSON object (no line end): "file" first, then the 27 fields in catalogue order;
// single-line values as strings, memos as arrays of strings, Windows-1252 decoded to UTF-8.
std::string OggettoJson(std::string_view percorso, const Scheda& scheda);

} // namespace vendrisa::cli
