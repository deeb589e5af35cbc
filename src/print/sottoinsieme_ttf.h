#pragma once
// A subset of a TrueType font, for a PDF to embed: only the glyphs drawn, renumbered from 0,
// with the glyphs their composites are built of. Outlines in glyf/loca only (no CFF).

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace vendrisa
{

// The tables of the font the layout measured, by their four-letter tag ("glyf", "head" ...).
struct ProgrammaFont {
    std::string nome; // PostScript name: letters, digits and '-' only
    std::map<std::string, std::string> tabelle;
};

struct ErroreFontTrueType : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The font of glifi (original numbers; glifi[0] should be 0, the missing glyph, which a
// font must have first), each numbered by its place in glifi, then the components their
// composites need. A glyph asked for twice gets two numbers and the same outline. Throws
// ErroreFontTrueType when a table it needs is missing or its data do not hold together.
// Gives the whole font file.
std::string Sottoinsieme(const ProgrammaFont& font, const std::vector<std::uint16_t>& glifi);

// What the PDF font descriptor says of the font, read from its head, hhea, OS/2 and post.
struct MisureTtf {
    int unita = 1000;                           // per em
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0; // in 1/1000 em
    double ascendente = 0, discendente = 0;     // 1/1000 em; descent negative
    int altezzaMaiuscole = 0;                   // 1/1000 em
    double angoloCorsivo = 0;                   // degrees
};
MisureTtf Misure(const ProgrammaFont& font);

} // namespace vendrisa
