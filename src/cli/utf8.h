#pragma once
// UTF-8 for the tool's text formats. The strict decoding and encoding of one character,
// DecodificaUtf8 and AggiungiUtf8, come from the card layer (card/cp1252.h).

#include "card/cp1252.h"

#include <string>
#include <string_view>

namespace vendrisa::cli
{

std::string Utf8Da(std::u32string_view testo);

// Calls f(c) for each character of the bytes, a byte that does not belong to a well-formed
// sequence as U+FFFD.
template <typename F> void PerOgniCarattere(std::string_view bytes, F&& f)
{
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t c;
        std::size_t n = DecodificaUtf8(bytes, i, c);
        if (n == 0) {
            c = 0xFFFD;
            n = 1;
        }
        i += n;
        f(c);
    }
}

// The bytes with every byte that does not belong to a well-formed sequence replaced by
// U+FFFD (for formats that have no way to escape a raw byte).
std::string Utf8Sostituito(std::string_view bytes);

// A file name for a line of text that names it first ("<name>: ..."): the bytes as they are
// when each is printable ASCII and the name holds no '"', no '\\' and no ": "; otherwise a JSON
// string, as the "file" of vd4 json writes it (bytes that are not UTF-8 as \udc80..\udcff),
// with also DEL, the C1 controls, the line and paragraph separators and the bidirectional
// controls as \u escapes. So no name can split the line, fake another one or reorder it.
std::string NomePerRiga(std::string_view nome);

} // namespace vendrisa::cli
