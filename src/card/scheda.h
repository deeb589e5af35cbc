#pragma once
// The documentation card: 24 single-line values and 3 memos, in catalogue order.
// All text is Windows-1252 bytes held in std::string, exactly as in the card file.

#include <array>
#include <string>
#include <vector>

namespace vendrisa
{

// The 27 fields in catalogue order (also the order of the card file).
enum class Campo : int {
    ETitolo,
    MECodice,
    CBTipo,
    ENomes,
    EIndirizzo,
    MECap,
    EComune,
    MEProv,
    METel,
    EEmails,
    EUrls,
    EUrle,
    ENomec,
    ECognomec,
    EEmailc,
    EAltri,
    EClassi,
    ECollaboraz,
    CBDisciplina1,
    CBDisciplina2,
    CBDisciplina3,
    CBDIsciplina4,
    CBDisciplina5,
    CBDisciplina6,
    MDescriz,
    MHardware,
    MCommenti,
};

constexpr int NumeroCampi = 27;
constexpr int NumeroValori = 24; // single-line fields: Campo 0 .. 23
constexpr int NumeroMemo = 3;    // memos: Campo 24 .. 26
constexpr int PrimoCampoScuola = static_cast<int>(Campo::CBTipo); // school block: 9 fields
constexpr int NumeroCampiScuola = 9;

inline int indice(Campo c)
{
    return static_cast<int>(c);
}
inline bool eMemo(Campo c)
{
    return indice(c) >= NumeroValori;
}
inline Campo campoDaIndice(int i)
{
    return static_cast<Campo>(i);
}

using Righe = std::vector<std::string>;

struct Scheda {
    std::array<std::string, NumeroValori> valori; // single-line values, catalogue order
    std::array<Righe, NumeroMemo> memo;           // MDescriz, MHardware, MCommenti

    // Single-line value of a field (precondition: !eMemo(c)).
    const std::string& valore(Campo c) const { return valori[static_cast<size_t>(indice(c))]; }
    std::string& valore(Campo c) { return valori[static_cast<size_t>(indice(c))]; }
    // Lines of a memo (precondition: eMemo(c)).
    const Righe& righe(Campo c) const
    {
        return memo[static_cast<size_t>(indice(c) - NumeroValori)];
    }
    Righe& righe(Campo c) { return memo[static_cast<size_t>(indice(c) - NumeroValori)]; }

    bool operator==(const Scheda& o) const { return valori == o.valori && memo == o.memo; }
    bool operator!=(const Scheda& o) const { return !(*this == o); }
};

// The nine values of the school block (CBTipo .. EUrls) and whether the start marker was right.
struct DatiScuola {
    std::array<std::string, NumeroCampiScuola> valori;
    bool inizioCorretto = false;
};

} // namespace vendrisa
