#include "schede_grandi.h"

#include <cstdint>
#include <string>

namespace vendrisa::prova
{

namespace
{

// xorshift64*: fast and the same on every platform, unlike std:: distributions.
class Generatore
{
public:
    explicit Generatore(uint64_t seme) : stato_(seme * 0x9E3779B97F4A7C15ull + 1) {}
    uint64_t prossimo()
    {
        stato_ ^= stato_ >> 12;
        stato_ ^= stato_ << 25;
        stato_ ^= stato_ >> 27;
        return stato_ * 0x2545F4914F6CDD1Dull;
    }
    size_t sotto(size_t n) { return static_cast<size_t>(prossimo() % n); }

private:
    uint64_t stato_;
};

constexpr size_t DimensioneRiserva = 1 << 16;
constexpr size_t RigaMassima = 240;

// Lines are cut from one pool of random bytes so that building a card of a few MB costs
// little more than copying it (the helper builds its cards on every start).
std::string Riserva(Generatore& g)
{
    std::string r(DimensioneRiserva, '\0');
    for (auto& c : r) {
        auto b = static_cast<unsigned char>(g.prossimo() >> 56);
        if (b == 13 || b == 26)
            b = 'x';
        c = static_cast<char>(b);
    }
    return r;
}

std::string Pezzo(Generatore& g, const std::string& riserva, size_t lunghezza)
{
    return riserva.substr(g.sotto(riserva.size() - RigaMassima), lunghezza);
}

Righe Memo(Generatore& g, const std::string& riserva, size_t byte)
{
    static const char* const speciali[] = {"<FINE>", "<INIZIO>",     "  blank ai due lati  ",
                                           "",       "-1 MHardware", "$A"};
    Righe righe;
    size_t totale = 0;
    while (totale < byte) {
        std::string riga;
        if (g.sotto(50) == 0)
            riga = speciali[g.sotto(sizeof speciali / sizeof *speciali)];
        else
            riga = Pezzo(g, riserva, g.sotto(RigaMassima));
        totale += riga.size() + 2;
        righe.push_back(std::move(riga));
    }
    return righe;
}

} // namespace

Scheda SchedaGrande(int variante, size_t byteMemo)
{
    static const double dimensioni[NumeroVarianti] = {1.0, 1.1, 0.9};
    static const double parti[NumeroVarianti][NumeroMemo] = {
        {0.5, 0.3, 0.2}, {0.2, 0.5, 0.3}, {0.3, 0.2, 0.5}};

    const int v = ((variante % NumeroVarianti) + NumeroVarianti) % NumeroVarianti;
    Generatore g(static_cast<uint64_t>(v) + 7);
    const std::string riserva = Riserva(g);

    Scheda s;
    for (auto& valore : s.valori)
        valore = Pezzo(g, riserva, g.sotto(200));
    s.valore(Campo::ETitolo) = "Variante " + std::to_string(v);
    s.valore(Campo::CBDisciplina1) = "Sostegno ";

    const double totale = static_cast<double>(byteMemo) * dimensioni[v];
    for (int m = 0; m < NumeroMemo; ++m)
        s.memo[static_cast<size_t>(m)] =
            Memo(g, riserva, static_cast<size_t>(totale * parti[v][m]));
    return s;
}

} // namespace vendrisa::prova
