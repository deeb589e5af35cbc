#pragma once
// What a card can store, and how text arriving in a field is made to fit it. One rule for the
// card file writer, the tool that builds cards and every input path of the editor.
//
// A value (a single-line field, or one line of a memo) is Windows-1252 bytes written as one
// line of the card file: a CR would end the line and a byte 26 ends the data for the readers,
// so neither can be stored. Every other byte can.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vendrisa
{

enum class NonMemorizzabile {
    No,            // the card can store it
    RitornoACapo,  // CR: would split the line
    FineDati,      // byte 26: ends the data
    FuoriCodifica, // no Windows-1252 byte stands for it
};

// Why a card cannot store one character (NonMemorizzabile::No when it can).
NonMemorizzabile MotivoNonMemorizzabile(char32_t c);
inline bool Memorizzabile(char32_t c)
{
    return MotivoNonMemorizzabile(c) == NonMemorizzabile::No;
}
// The same rule over the bytes of a stored value.
bool ByteMemorizzabile(unsigned char b);
// Position of the first byte a card cannot store, or npos.
std::size_t PrimoNonMemorizzabile(std::string_view valore);

// CR LF, CR, LF, NEL, and the Unicode line and paragraph separators.
bool InterruzioneDiRiga(char32_t c);

struct TestoAmmesso {
    std::u32string testo;
    std::size_t rifiutati = 0; // characters left out because the card cannot store them
    // Position in testo of each position of the text given (size + 1 entries), so that a
    // caret can follow the change.
    std::u32string::size_type posizioneDi(std::size_t originale) const
    {
        return originale < mappa.size() ? mappa[originale] : testo.size();
    }
    std::vector<std::size_t> mappa;
};

// Text arriving in a field (typed, pasted, dropped, chosen from a menu) as the field takes it.
// On one line (single-line fields and combo boxes, as one-line edit controls do) each line
// break becomes one blank, a CR LF pair counting as one break, so that no text is lost; in a
// memo each becomes one LF, the memo's own line break. Characters the card cannot store are
// left out and counted.
TestoAmmesso AmmettiTesto(std::u32string_view arrivo, bool suUnaRiga);

} // namespace vendrisa
