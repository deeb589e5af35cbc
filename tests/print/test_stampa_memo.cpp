#include "generatore_memo.h"
#include "memo_letterale.h"

#include "print/stampa_memo.h"
#include "superficie_registrata.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace vendrisa
{
namespace
{

using Algoritmo = std::function<void(Impaginazione&, const Righe&)>;

struct Stampata {
    std::string testo;
    int y;
    int pagina;
    bool operator==(const Stampata& o) const
    {
        return testo == o.testo && y == o.y && pagina == o.pagina;
    }
};

std::ostream& operator<<(std::ostream& os, const Stampata& s)
{
    return os << "'" << s.testo << "' y=" << s.y << " p" << s.pagina;
}

// Every TextOut of one document that holds the memo alone (headers included).
std::vector<Stampata> Stampa(SuperficieRegistrata& s, const Righe& righe,
                             const Algoritmo& algoritmo = StampaMemo)
{
    s.Azzera();
    Impaginazione p(s, [] { return std::string("T"); });
    p.IniziaStampa();
    algoritmo(p, righe);
    p.FineStampa();
    std::vector<Stampata> r;
    for (const auto& e : s.Testi())
        r.push_back({e.testo, e.y, e.pagina});
    return r;
}

std::vector<std::string> Testi(const std::vector<Stampata>& v)
{
    std::vector<std::string> r;
    for (const auto& s : v)
        r.push_back(s.testo);
    return r;
}

const std::string a39(39, 'a');
const std::string a38(38, 'a');
const std::string parolaLarga(60, 'w');

struct CasoMemo {
    const char* nome;
    Righe righe;
    std::vector<std::string> stampate;
};

// Page width 1000: the memo width W is 500, that is 50 characters of 10 units.
void PrintTo(const CasoMemo& c, std::ostream* os)
{
    *os << c.nome;
}

class Esempi : public ::testing::TestWithParam<CasoMemo>
{
};

TEST_P(Esempi, StampaLeRigheAttese)
{
    SuperficieRegistrata s(1000, 20000, 93);
    const auto stampate = Stampa(s, GetParam().righe);
    EXPECT_EQ(Testi(stampate), GetParam().stampate);
    // One pitch apart on one page: an empty field line never leaves a gap.
    for (size_t i = 0; i < stampate.size(); ++i) {
        EXPECT_EQ(stampate[i].y, 250 + 111 * static_cast<int>(i));
        EXPECT_EQ(stampate[i].pagina, 1);
    }
    EXPECT_EQ(Testi(Stampa(s, GetParam().righe, StampaMemoLetterale)), GetParam().stampate);
}

INSTANTIATE_TEST_SUITE_P(
    Riflusso, Esempi,
    ::testing::Values(
        CasoMemo{"DueRigheBrevi", {"Uno", "due"}, {" Uno due"}},
        CasoMemo{"UnaRigaVuota", {"Uno", "", "Due"}, {" Uno", " Due"}},
        CasoMemo{"DueRigheVuote", {"Uno", "", "", "Due"}, {" Uno", "  Due"}},
        CasoMemo{"TreRigheVuote", {"Uno", "", "", "", "Due"}, {" Uno", " ", " Due"}},
        CasoMemo{"PrimaRigaVuota", {"", "Uno"}, {"  Uno"}},
        CasoMemo{"UltimeDueRigheVuote", {"Uno", "", ""}, {" Uno", " "}},
        CasoMemo{"UnaRigaCheEntra", {"abc"}, {" abc"}}, CasoMemo{"SoloRigheVuote", {"", ""}, {" "}},
        CasoMemo{"BlanchiFinaliConservatiNellUnione", {"Uno  ", "due"}, {" Uno   due"}},
        // ' aaa…a alfa beta' is exactly 50 characters: equality fits, the trailing blank not.
        CasoMemo{"TaglioSenzaIlBlancoFinale",
                 {a39, "alfa beta gamma"},
                 {" " + a39 + " alfa beta", "gamma"}},
        CasoMemo{"TaglioConIlBlancoFinale",
                 {a38, "alfa beta gamma"},
                 {" " + a38 + " alfa beta ", "gamma"}},
        CasoMemo{"RestoDiSoliBlanchi", {a38, "alfa beta   "}, {" " + a38 + " alfa beta ", " "}},
        CasoMemo{"RestoSenzaBlanchiIniziali",
                 {a38, "alfa beta      gamma"},
                 {" " + a38 + " alfa beta ", "gamma"}},
        CasoMemo{"NessunTaglio", {a39, "alfabetagamma"}, {" " + a39 + " ", "alfabetagamma"}},
        CasoMemo{
            "ParolaPiuLargaDellaPagina", {parolaLarga, "abc"}, {" ", parolaLarga + " ", "abc"}},
        CasoMemo{
            "ParolaLargaConBlanchiIniziali", {"x", "  " + parolaLarga}, {" x   ", parolaLarga}},
        // The carried part is never cut again: it runs past the right margin.
        CasoMemo{"RigaMoltoLunga",
                 {"inizio", "uno due tre quattro cinque sei sette otto nove dieci undici "
                            "dodici tredici quattordici quindici sedici"},
                 {" inizio uno due tre quattro cinque sei sette otto ",
                  "nove dieci undici dodici tredici quattordici quindici sedici"}}),
    [](const ::testing::TestParamInfo<CasoMemo>& i) { return std::string(i.param.nome); });

TEST(Riflusso, LeRigheStampateInterromponoLaPaginaConIntestazione)
{
    // Threshold 1025: lines at 250 … 916 on page 1, the eighth goes below the header.
    SuperficieRegistrata s(1000, 1200, 93);
    Righe righe;
    for (int i = 0; i < 8; ++i) {
        righe.push_back("riga");
        righe.push_back("");
    }
    const auto stampate = Stampa(s, righe);
    ASSERT_EQ(stampate.size(), 10u);
    EXPECT_EQ(stampate[7], (Stampata{"T", 250, 2}));
    EXPECT_EQ(stampate[8], (Stampata{"pag. 2", 250, 2}));
    EXPECT_EQ(stampate[9], (Stampata{" riga", 250 + 2 * 111, 2}));
}

// A width table where blanks are narrow and letters vary, so that no cut is found by counting.
void AvanzamentiVari(SuperficieRegistrata& s, std::mt19937& rng)
{
    std::uniform_int_distribution<int> d(3, 25);
    for (int c = 0; c < 256; ++c)
        s.ImpostaAvanzamento(static_cast<unsigned char>(c), d(rng));
    s.ImpostaAvanzamento(' ', 4);
}

TEST(Riflusso, UgualeAllAlgoritmoLetteraleSuRigheCasuali)
{
    std::mt19937 rng(20240521);
    for (int larghezzaPagina : {520, 600, 777, 1500, 4960}) {
        SuperficieRegistrata nostra(larghezzaPagina, 3000, 93);
        SuperficieRegistrata letterale(larghezzaPagina, 3000, 93);
        for (int giro = 0; giro < 400; ++giro) {
            if (giro % 100 == 0) {
                std::mt19937 r2(static_cast<unsigned>(giro + larghezzaPagina));
                AvanzamentiVari(nostra, r2);
                std::mt19937 r3(static_cast<unsigned>(giro + larghezzaPagina));
                AvanzamentiVari(letterale, r3);
            }
            const int caratteri = std::max(1, (larghezzaPagina - 500) / 14);
            const Righe memo = MemoCasuale(rng, caratteri);
            const auto attese = Stampa(letterale, memo, StampaMemoLetterale);
            const auto ottenute = Stampa(nostra, memo);
            ASSERT_EQ(ottenute, attese) << "page width " << larghezzaPagina << ", round " << giro;
        }
    }
}

TEST(Riflusso, PaginaPiuStrettaDiUnBlanco)
{
    // W = 5: even a single blank does not fit.
    SuperficieRegistrata nostra(505, 3000, 93);
    SuperficieRegistrata letterale(505, 3000, 93);
    for (const Righe& memo : std::vector<Righe>{{""}, {"", "", "a"}, {"a b", "", "c"}, {" "}})
        EXPECT_EQ(Stampa(nostra, memo), Stampa(letterale, memo, StampaMemoLetterale));
}

TEST(Riflusso, UnaRigaLungaSiMisuraPocheVolte)
{
    // The literal search measures every candidate in full; ours must stay near one
    // measurement of the line however long it is.
    std::string riga;
    std::mt19937 rng(7);
    while (riga.size() < 200000)
        riga += ParolaCasuale(rng, std::uniform_int_distribution<size_t>(1, 10)(rng)) + " ";
    SuperficieRegistrata s(4960, 7016, 93);
    const auto stampate = Stampa(s, {"breve", riga});
    ASSERT_EQ(stampate.size(), 2u);
    EXPECT_EQ(stampate[0].testo.substr(0, 7), " breve ");
    EXPECT_LE(s.CaratteriMisurati(), static_cast<long long>(2 * riga.size() + 10000));
    EXPECT_LE(s.Misurazioni(), 60);
}

} // namespace
} // namespace vendrisa
