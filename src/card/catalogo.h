#pragma once
// The field catalogue: one table that the editor, the print-out and the tools read.

#include "scheda.h"

#include <array>
#include <string>
#include <vector>

namespace vendrisa
{

enum class TipoCampo { Edit, MaskedEdit, Combo, Memo };
enum class ListaValori { Nessuna, TipiScuola, Discipline };

struct VoceCatalogo {
    Campo campo;
    const char* nome; // control name, e.g. "CBDIsciplina4"
    TipoCampo tipo;
    const char* pagina;    // caption of the notebook page holding the control
    const char* etichetta; // caption of the label beside the control
    int lunghezzaMassima;  // typing limit in characters; 0 = no limit
    const char* maschera;  // EditMask of a masked edit, "" otherwise
    ListaValori lista;
    const char* hint;  // "short | long" or "" (no hint)
    int contestoAiuto; // help context number
    // Whether a change to the field marks the card modified (not for the experience code,
    // which the card holds but the offer to save does not wait for).
    bool segnaModifiche = true;
};

// All 27 rows, in catalogue order (Catalogo()[indice(c)].campo == c).
const std::array<VoceCatalogo, NumeroCampi>& Catalogo();
inline const VoceCatalogo& VoceDi(Campo c)
{
    return Catalogo()[static_cast<size_t>(indice(c))];
}

// Value lists, in their order (not sorted; "LS" twice; two disciplines end with a blank).
const std::vector<std::string>& TipiScuola(); // 21 entries
const std::vector<std::string>& Discipline(); // 48 entries
const std::vector<std::string>& ValoriDi(ListaValori l);

// The name a user knows a field by, for messages and screen readers: the label beside it,
// said in full where the label alone is ambiguous or long ("Nome del coordinatore",
// "Disciplina 1" ... "Disciplina 6", a memo's caption up to its "..."). Windows-1252 bytes.
std::string EtichettaVisibile(Campo c);

// The memo length rule, by which the editor's typing limit counts a memo's text against the
// catalogue's lunghezzaMassima: every character counts one, each line break counts two.
constexpr int PesoPerLimite(bool interruzioneRiga)
{
    return interruzioneRiga ? 2 : 1;
}
// The length of a text by that rule ('\n' breaks the lines).
size_t LunghezzaPerLimite(const std::string& testo);

} // namespace vendrisa
