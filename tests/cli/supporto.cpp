#include "supporto.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace vendrisa::test
{

CartellaTemporanea::CartellaTemporanea()
{
    std::string modello = (std::filesystem::temp_directory_path() / "vd4test-XXXXXX").string();
    std::vector<char> buf(modello.begin(), modello.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) {
        throw std::runtime_error("mkdtemp");
    }
    percorso_ = buf.data();
}

CartellaTemporanea::~CartellaTemporanea()
{
    std::error_code ec;
    std::filesystem::remove_all(percorso_, ec);
}

void ScriviFile(const std::string& nome, const std::string& contenuto)
{
    std::ofstream f(nome, std::ios::binary | std::ios::trunc);
    f.write(contenuto.data(), static_cast<std::streamsize>(contenuto.size()));
    if (!f.flush()) {
        throw std::runtime_error("cannot write " + nome);
    }
}

std::string LeggiFile(const std::string& nome)
{
    std::ifstream f(nome, std::ios::binary);
    if (!f) {
        throw std::runtime_error("cannot read " + nome);
    }
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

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
