#pragma once
// Helpers shared by the vd4 tests: a temporary folder and whole-file reads and writes.

#include "card/scheda.h"

#include <string>

namespace vendrisa::test
{

class CartellaTemporanea
{
public:
    CartellaTemporanea();
    ~CartellaTemporanea();
    CartellaTemporanea(const CartellaTemporanea&) = delete;
    CartellaTemporanea& operator=(const CartellaTemporanea&) = delete;

    const std::string& percorso() const { return percorso_; }
    std::string operator/(const std::string& nome) const { return percorso_ + "/" + nome; }

private:
    std::string percorso_;
};

void ScriviFile(const std::string& nome, const std::string& contenuto);
std::string LeggiFile(const std::string& nome);
bool Esiste(const std::string& nome);

// The folder of the committed fixtures.
std::string Dati(const std::string& nome);

// A card with something in every field, memos of three, zero and two lines.
Scheda SchedaDiProva(const std::string& titolo);

} // namespace vendrisa::test
