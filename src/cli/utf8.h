#pragma once
// UTF-8 for the tool's text formats. The strict decoding and encoding of one character,
// DecodificaUtf8 and AggiungiUtf8, come from the card layer (card/cp1252.h).

#include "card/cp1252.h"

#include <string>
#include <string_view>

namespace vendrisa::cli
{

std::string Utf8Da(std::u32string_view testo);

// The bytes with every byte that does not belong to a well-formed sequence replaced by
// U+FFFD (for formats that have no way to escape a raw byte).
std::string Utf8Sostituito(std::string_view bytes);

} // namespace vendrisa::cli
