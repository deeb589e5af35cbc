#pragma once
// vd4 make -d: many cards from JSON Lines into one folder.

#include <istream>
#include <optional>
#include <ostream>
#include <string>

namespace vendrisa::cli
{

struct OpzioniMakeCartella {
    std::string cartella;
    bool numera = false;      // ignore "file", always "scheda-NNNNN.vd4"
    bool sovrascrivi = false; // replace an existing card
};

// The file name a line gives, or nullopt with the reason in motivo: the value of "file"
// when it names a file of the folder itself (not empty, no '/', no leading '.', no control
// character, at most 255 bytes), with ".vd4" added when missing.
std::optional<std::string> NomeSchedaInCartella(const std::string& daJson, std::string& motivo);

// One card per non-blank line of in. For each line, "riga N: NOME" on out when written, or
// "riga N: <reason>" on err when refused; the other lines go on. The folder is created when
// missing (one level).
int ComandoMakeCartella(const OpzioniMakeCartella& opzioni, std::istream& in, std::ostream& out,
                        std::ostream& err);

} // namespace vendrisa::cli
