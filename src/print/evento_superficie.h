#pragma once
// One call made on a page surface, as a surface that keeps its calls records it.

#include "superficie.h"

#include <string>

namespace vendrisa
{

struct EventoSuperficie {
    enum class Tipo { BeginDoc, NewPage, EndDoc, TextOut, MessageBox };
    Tipo tipo = Tipo::TextOut;
    int pagina = 0; // PageNumber when the call was made (after it for BeginDoc/NewPage)
    // TextOut
    int x = 0;
    int y = 0;
    std::string testo;  // TextOut text, or MessageBox text
    std::string titolo; // MessageBox caption
    std::string font;
    int dimensione = 0;
    StileCarattere stile = StileCarattere::Normale;
    // The part of the document the text belongs to; nuovaParte when it begins with this text.
    ParteTesto parte = ParteTesto::Paragrafo;
    bool nuovaParte = false;
    bool arredo = false;
};

} // namespace vendrisa
