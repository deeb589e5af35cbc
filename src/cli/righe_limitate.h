#pragma once
// Standard input read within a bound: a line, or the whole input, longer than it is refused
// while it is read, with no more than the bound held, however long it goes on.

#include <cstddef>
#include <istream>
#include <string>

namespace vendrisa::cli
{

// As std::getline(in, riga): the next line, without its '\n'. A line of more than limite
// bytes is not kept: riga is left empty (its memory given back), troppoLunga is set, and the
// rest of the line is read and dropped, so that the next call reads the line after it. false
// when no line is left, or on a read error (in.bad()).
bool LeggiRigaLimitata(std::istream& in, std::string& riga, std::size_t limite, bool& troppoLunga);

// What is left of the input, into testo. false, with testo empty, as soon as it passes limite
// bytes: the rest is left unread. On a read error in.bad() is set and testo holds what came
// before it.
bool LeggiTuttoLimitato(std::istream& in, std::string& testo, std::size_t limite);

} // namespace vendrisa::cli
