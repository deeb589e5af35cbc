#pragma once
// Strict UTF-8 decoding and encoding for the tool's text formats.

#include <cstddef>
#include <string>
#include <string_view>

namespace vendrisa::cli
{

// Decodes one character at testo[pos]. Returns the length of a well-formed sequence
// (1 to 4; no overlong forms, no surrogates, nothing above U+10FFFF) and stores the
// character in c, or returns 0 when the bytes at pos are not one.
std::size_t DecodificaUtf8(std::string_view testo, std::size_t pos, char32_t& c);

// Appends c in UTF-8. Lone surrogates (U+D800..U+DFFF) are encoded as their three bytes,
// which is not valid UTF-8; callers that print them pass U+FFFD instead.
void AggiungiUtf8(std::string& dest, char32_t c);

std::string Utf8Da(std::u32string_view testo);

} // namespace vendrisa::cli

namespace vendrisa::cli
{

// The bytes with every byte that does not belong to a well-formed sequence replaced by
// U+FFFD (for formats that have no way to escape a raw byte).
std::string Utf8Sostituito(std::string_view bytes);

} // namespace vendrisa::cli
