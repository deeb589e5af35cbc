#pragma once
// Reading one card for a command: the card, or what went wrong and the exit code it gives.

#include "card/scheda.h"

#include "comandi.h"

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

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

// The loop of every command over its files: each is read in turn, the notice of a card put back
// from its copy goes to messaggi() (a function giving the stream, so that a progress line or
// the standard output can step aside first), and usa(i, lettura) gets every file, read or not
// (the card may be moved out of it).
// Returns the worst exit code of the reading.
template <typename Messaggi, typename Usa>
int PerOgniFile(const std::vector<std::string>& file, Messaggi&& messaggi, Usa&& usa)
{
    int esito = EsitoOk;
    for (std::size_t i = 0; i < file.size(); ++i) {
        LetturaScheda l = LeggiPerComando(file[i]);
        if (!l.avviso.empty())
            messaggi() << l.avviso << std::endl;
        esito = Peggiore(esito, l.esito);
        usa(i, l);
    }
    return esito;
}

// The same loop where a file that does not read is reported to messaggi() and skipped:
// usa(i, scheda) gets every card that reads.
template <typename Messaggi, typename Usa>
int PerOgniScheda(const std::vector<std::string>& file, Messaggi&& messaggi, Usa&& usa)
{
    return PerOgniFile(file, messaggi, [&](std::size_t i, LetturaScheda& l) {
        if (l.scheda)
            usa(i, *l.scheda);
        else
            messaggi() << l.messaggio << std::endl;
    });
}

// Whether a and b name the same existing file: an output that is also one of the inputs.
bool StessoFile(const std::string& a, const std::string& b);

// A field's value as the exports give it, in Windows-1252: a memo's lines joined by LF.
std::string ValoreEsportato(const Scheda& s, Campo c);

} // namespace vendrisa::cli
