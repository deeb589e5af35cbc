#include "supporto.h"

#include <filesystem>

namespace vendrisa::test
{

bool Esiste(const std::string& nome)
{
    return std::filesystem::exists(nome);
}

std::string Dati(const std::string& nome)
{
    return std::string(VD4_DATI) + "/" + nome;
}

Scheda SchedaDiProva(const std::string& titolo)
{
    Scheda s;
    for (int i = 0; i < NumeroValori; ++i) {
        s.valori[static_cast<size_t>(i)] = "valore " + std::to_string(i + 1);
    }
    s.valore(Campo::ETitolo) = titolo;
    s.righe(Campo::MDescriz) = {"descrizione uno", "", "descrizione due"};
    s.righe(Campo::MCommenti) = {"commento", "fine"};
    return s;
}

} // namespace vendrisa::test
