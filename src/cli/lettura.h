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

} // namespace vendrisa::cli
