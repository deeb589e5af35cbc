#pragma once
// Helpers shared by the card layer's tests: the committed fixtures and a card text built line
// by line, independently of the writer under test.

#include "file_di_prova.h"
#include "salvataggio_interrotto.h"

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

namespace vendrisa::test
{

inline std::string fixture(const std::string& nome)
{
    return LeggiFile(std::string(VENDRISA_CARD_DATA) + "/" + nome);
}

inline const std::vector<std::string>& intestazione()
{
    static const std::vector<std::string> righe = {
        "Compilato con ",
        "Editor schede di documentazione per rassegna VENDRISA 4.0",
        "Ver. 2.0d 32b - 20/3/1999",
        "Provveditorato agli Studi Ostravena - Progetto Tiberlo",
        "AVVERTENZA IMPORTANTE: non modificare a mano,",
        "ma fare uso sempre dell'apposito programma!",
        "<INIZIO>",
    };
    return righe;
}

// Joins lines with CR LF after each.
inline std::string righeCrLf(const std::vector<std::string>& righe)
{
    std::string out;
    for (const auto& r : righe)
        out += r + "\r\n";
    return out;
}

// Header and 24 values (value i is "v<i>" unless given), without the memo blocks.
inline std::vector<std::string> testaEValori(std::vector<std::string> valori = {})
{
    std::vector<std::string> righe = intestazione();
    for (size_t i = 0; i < 24; ++i)
        righe.push_back(i < valori.size() ? valori[i] : "v" + std::to_string(i + 1));
    return righe;
}

inline std::vector<std::string> piu(std::vector<std::string> a,
                                    std::initializer_list<std::string> b)
{
    a.insert(a.end(), b);
    return a;
}

} // namespace vendrisa::test
