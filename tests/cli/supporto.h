#pragma once
// Helpers shared by the vd4 tests: fixtures and a card with something in every field.

#include "card/scheda.h"
#include "file_di_prova.h"

#include <cctype>
#include <string>

namespace vendrisa::test
{

bool Esiste(const std::string& nome);

// The folder of the committed fixtures.
std::string Dati(const std::string& nome);

// A case's name as GoogleTest takes it: letters and digits, '_' for the rest.
inline std::string NomeDiProva(std::string nome)
{
    for (char& c : nome) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return nome;
}

// A card with something in every field, memos of three, zero and two lines.
Scheda SchedaDiProva(const std::string& titolo);

} // namespace vendrisa::test
