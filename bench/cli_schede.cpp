// Writes many card files for the vd4 benchmarks: small ones, or full ones with every field
// at its typing limit and the memos at 2000/500/500 characters.
#include "card/catalogo.h"
#include "card/formato.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace vendrisa;

namespace
{

std::string Riempi(size_t lunghezza, unsigned seme)
{
    static const char* parole[] = {"scuola", "classe",    "computer",    "rete",      "progetto",
                                   "alunni", "didattica", "laboratorio", "esperienza"};
    std::string r;
    for (unsigned i = seme; r.size() < lunghezza; ++i) {
        if (!r.empty()) {
            r += ' ';
        }
        r += parole[i % 9];
    }
    r.resize(lunghezza);
    return r;
}

// Display lines of about 70 characters, as a memo shows them, up to the memo's limit.
Righe Memo(size_t limite, unsigned seme)
{
    Righe righe;
    std::string testo;
    for (unsigned i = 0;; ++i) {
        std::string riga = Riempi(70, seme + i);
        std::string prova = testo.empty() ? riga : testo + "\n" + riga;
        if (LunghezzaPerLimite(prova) > limite) {
            const size_t resto = limite - LunghezzaPerLimite(testo) - (testo.empty() ? 0 : 2);
            if (resto > 0 && resto < 70) {
                righe.push_back(riga.substr(0, resto));
            }
            return righe;
        }
        testo = std::move(prova);
        righe.push_back(std::move(riga));
    }
}

Scheda Piena(unsigned n)
{
    Scheda s;
    for (const VoceCatalogo& v : Catalogo()) {
        if (eMemo(v.campo)) {
            s.righe(v.campo) = Memo(static_cast<size_t>(v.lunghezzaMassima), n);
        } else if (v.campo == Campo::CBTipo) {
            const auto& tipi = TipiScuola();
            s.valore(v.campo) = *std::max_element(
                tipi.begin(), tipi.end(),
                [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
        } else if (v.tipo == TipoCampo::MaskedEdit) {
            s.valore(v.campo) = std::string("ABCDE12345678901234")
                                    .substr(0, static_cast<size_t>(v.lunghezzaMassima));
        } else {
            s.valore(v.campo) = Riempi(static_cast<size_t>(v.lunghezzaMassima), n);
        }
    }
    s.valore(Campo::ETitolo) =
        ("Scheda " + std::to_string(n) + " " + s.valore(Campo::ETitolo))
            .substr(0, static_cast<size_t>(VoceDi(Campo::ETitolo).lunghezzaMassima));
    return s;
}

Scheda Piccola(unsigned n)
{
    Scheda s;
    s.valore(Campo::ETitolo) = "Scheda " + std::to_string(n);
    s.valore(Campo::ENomes) = "Scuola media";
    s.valore(Campo::MECap) = "40100";
    s.righe(Campo::MDescriz) = {"Una breve descrizione", "in due righe"};
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "uso: %s piccole|piene N CARTELLA\n", argv[0]);
        return 2;
    }
    const std::string tipo = argv[1];
    const unsigned n = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
    const std::string cartella = argv[3];
    if (tipo != "piccole" && tipo != "piene") {
        std::fprintf(stderr, "tipo sconosciuto: %s\n", argv[1]);
        return 2;
    }
    try {
        for (unsigned i = 1; i <= n; ++i) {
            char nome[32];
            std::snprintf(nome, sizeof nome, "/scheda_%05u.vd4", i);
            ScriviScheda(cartella + nome, tipo == "piene" ? Piena(i) : Piccola(i));
        }
    } catch (const ErroreIO& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    return 0;
}
