#pragma once
// Reading one card for a command: the card, or what went wrong and the exit code it gives.

#include "card/scheda.h"

#include <optional>
#include <string>

namespace vendrisa::cli
{

struct LetturaScheda {
    std::optional<Scheda> scheda;
    int esito = 0;         // 0 read, 1 not a card, 2 input/output failure
    std::string messaggio; // "<file>: <what is wrong>" when esito != 0
    std::string motivo;    // <what is wrong> alone
    // "<file>: <notice>" when a card torn by a killed save was first put back from its copy;
    // the command reports it on standard error and goes on with the card.
    std::string avviso;
};

LetturaScheda LeggiPerComando(const std::string& file);

// Whether a and b name the same existing file: an output that is also one of the inputs.
bool StessoFile(const std::string& a, const std::string& b);

// A field's value as the exports give it, in Windows-1252: a memo's lines joined by LF.
std::string ValoreEsportato(const Scheda& s, Campo c);

} // namespace vendrisa::cli
