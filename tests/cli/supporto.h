#pragma once
// Helpers shared by the vd4 tests: fixtures and a card with something in every field.

#include "card/scheda.h"
#include "file_di_prova.h"

#include <string>

namespace vendrisa::test
{

bool Esiste(const std::string& nome);

// The folder of the committed fixtures.
std::string Dati(const std::string& nome);

// A card with something in every field, memos of three, zero and two lines.
Scheda SchedaDiProva(const std::string& titolo);

} // namespace vendrisa::test
