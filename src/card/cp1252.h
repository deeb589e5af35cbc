#pragma once
// Windows-1252 table: every byte has its character (the five bytes Windows leaves
// undefined, 0x81 0x8D 0x8F 0x90 0x9D, map to U+0081 ...), so all 256 bytes round-trip.
// The way back is strict: a character the code page cannot hold is refused.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vendrisa
{

// Strict UTF-8, shared with the tool's text formats. DecodificaUtf8 decodes one character at
// testo[pos]: it returns the length of a well-formed sequence (1 to 4; no overlong forms, no
// surrogates, nothing above U+10FFFF) and stores the character in c, or returns 0 when the
// bytes at pos are not one. AggiungiUtf8 appends c; a lone surrogate (U+D800..U+DFFF) comes
// out as its three bytes, which is not valid UTF-8, so callers that print one pass U+FFFD.
std::size_t DecodificaUtf8(std::string_view testo, std::size_t pos, char32_t& c);
void AggiungiUtf8(std::string& dest, char32_t c);

char32_t CarattereDaByte(unsigned char b);
std::optional<unsigned char> ByteDaCarattere(char32_t c);

// Windows-1252 bytes to UTF-8 (lossless, never fails).
std::string Cp1252aUtf8(std::string_view bytes);
// UTF-8 to Windows-1252; nullopt when the text is not valid UTF-8 or holds a character
// the code page cannot hold (posErrore, if given, receives the byte offset of the culprit).
std::optional<std::string> Utf8aCp1252(std::string_view utf8, size_t* posErrore = nullptr);

} // namespace vendrisa
