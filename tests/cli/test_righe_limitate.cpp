// The bounded reading of vd4 make's input: lines as std::getline gives them while they are
// within the bound, a longer one refused and skipped, and never more than the bound held.
#include "cli/righe_limitate.h"
#include "cli/scheda_json.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

namespace vendrisa::cli
{
namespace
{

constexpr std::size_t Blocco = 1 << 16; // what the reader takes at a time

using Letta = std::pair<std::string, bool>; // the line, too long

std::vector<Letta> TutteLeRighe(std::istream& in, std::size_t limite)
{
    std::vector<Letta> r;
    std::string riga = "resto di prima";
    bool troppoLunga = true;
    while (LeggiRigaLimitata(in, riga, limite, troppoLunga))
        r.emplace_back(riga, troppoLunga);
    return r;
}

std::vector<Letta> ComeGetline(const std::string& testo)
{
    std::vector<Letta> r;
    std::istringstream in(testo);
    for (std::string riga; std::getline(in, riga);)
        r.emplace_back(riga, false);
    return r;
}

// Within the bound, the same lines as std::getline, whatever falls on the reader's block
// boundaries.
TEST(RigaLimitata, ComeGetlineEntroIlLimite)
{
    const std::string lunga = std::string(Blocco - 1, 'a');
    const std::vector<std::string> testi = {
        "",
        "\n",
        "\n\n\n",
        "a",
        "a\n",
        "a\nb",
        "a\r\n\r\nb\r\n",
        std::string("nul\0in mezzo\n\0", 14),
        lunga,
        lunga + "\n",
        lunga + "b",
        lunga + "b\n",
        lunga + "bc\nd",
        lunga + "\n" + lunga + "\n\n" + lunga,
        std::string(3 * Blocco + 17, 'z') + "\nfine",
    };
    for (const std::string& t : testi) {
        SCOPED_TRACE("size " + std::to_string(t.size()));
        std::istringstream in(t);
        EXPECT_EQ(TutteLeRighe(in, 4 * Blocco), ComeGetline(t));
        EXPECT_FALSE(in.bad());
    }
}

struct CasoLunga {
    const char* nome;
    std::size_t limite;
    std::size_t lunghezza; // of the middle line
    bool finale;           // the long line is the last, without its '\n'
};
void PrintTo(const CasoLunga& c, std::ostream* os)
{
    *os << c.nome;
}

class RigaOltreIlLimite : public ::testing::TestWithParam<CasoLunga>
{
};

// A line over the bound is given as too long, empty, and the next line is read whole; one at
// the bound is kept.
TEST_P(RigaOltreIlLimite, SaltataELaSeguenteLetta)
{
    const CasoLunga& c = GetParam();
    const std::string media(c.lunghezza, 'x');
    std::string testo = "prima\n" + media;
    if (!c.finale)
        testo += "\ndopo\n\nultima";
    std::istringstream in(testo);
    const bool oltre = c.lunghezza > c.limite;
    std::vector<Letta> attese = {{"prima", false}, {oltre ? "" : media, oltre}};
    if (!c.finale)
        attese.insert(attese.end(), {{"dopo", false}, {"", false}, {"ultima", false}});
    EXPECT_EQ(TutteLeRighe(in, c.limite), attese);
}

INSTANTIATE_TEST_SUITE_P(
    Casi, RigaOltreIlLimite,
    ::testing::Values(CasoLunga{"un_byte_oltre", 10, 11, false},
                      CasoLunga{"al_limite", 10, 10, false},
                      CasoLunga{"molti_blocchi_oltre", 10, 5 * Blocco + 3, false},
                      CasoLunga{"oltre_nel_secondo_blocco", Blocco + 5, Blocco + 6, false},
                      CasoLunga{"al_limite_su_piu_blocchi", 2 * Blocco + 5, 2 * Blocco + 5, false},
                      CasoLunga{"oltre_e_ultima", 10, 3 * Blocco, true}),
    [](const auto& info) { return std::string(info.param.nome); });

// The line's memory never goes past the bound, even for a line just over half of it (where a
// string's own doubling would take twice the bound), and a refused line gives its memory back.
TEST(RigaLimitata, LaMemoriaNonPassaIlLimite)
{
    constexpr std::size_t Limite = 1000000;
    for (const std::size_t lunghezza : {Limite / 2 + 1, Limite * 3 / 4, Limite}) {
        SCOPED_TRACE(lunghezza);
        std::istringstream in(std::string(lunghezza, 'x') + "\n" + std::string(Limite + 1, 'y') +
                              "\n");
        std::string riga;
        bool troppoLunga = false;
        ASSERT_TRUE(LeggiRigaLimitata(in, riga, Limite, troppoLunga));
        EXPECT_EQ(riga.size(), lunghezza);
        EXPECT_LE(riga.capacity(), Limite);
        ASSERT_TRUE(LeggiRigaLimitata(in, riga, Limite, troppoLunga));
        EXPECT_TRUE(troppoLunga);
        EXPECT_LT(riga.capacity(), 100u);
    }
}

TEST(TuttoLimitato, EntroIlLimiteOppureFermoAppenaLoPassa)
{
    constexpr std::size_t Limite = 3 * Blocco + 10;
    for (const std::size_t lunghezza :
         {std::size_t{0}, std::size_t{1}, Blocco, Limite / 2 + 1, Limite}) {
        SCOPED_TRACE(lunghezza);
        const std::string t(lunghezza, '\n');
        std::istringstream in(t);
        std::string testo = "resto";
        EXPECT_TRUE(LeggiTuttoLimitato(in, testo, Limite));
        EXPECT_EQ(testo, t);
        EXPECT_LE(testo.capacity(), Limite);
    }
    const std::size_t grande = 20 * Limite;
    std::istringstream in(std::string(Limite + 1, 'x') + std::string(grande, 'y'));
    std::string testo;
    EXPECT_FALSE(LeggiTuttoLimitato(in, testo, Limite));
    EXPECT_TRUE(testo.empty());
    EXPECT_FALSE(in.bad());
    // The rest is left where it is.
    EXPECT_LT(static_cast<std::size_t>(in.tellg()), Limite + 2 * Blocco);
}

// A stream buffer whose device fails after some bytes.
class IngressoCheCede : public std::streambuf
{
public:
    explicit IngressoCheCede(std::string prima) : prima_(std::move(prima))
    {
        setg(prima_.data(), prima_.data(), prima_.data() + prima_.size());
    }

protected:
    int_type underflow() override { throw std::ios_base::failure("errore di lettura"); }

private:
    std::string prima_;
};

TEST(RigaLimitata, UnErroreDiLetturaFinisceLeRighe)
{
    IngressoCheCede ingresso("prima\nseconda senza fine");
    std::istream in(&ingresso);
    std::string riga;
    bool troppoLunga = false;
    ASSERT_TRUE(LeggiRigaLimitata(in, riga, 100, troppoLunga));
    EXPECT_EQ(riga, "prima");
    EXPECT_FALSE(LeggiRigaLimitata(in, riga, 100, troppoLunga));
    EXPECT_TRUE(in.bad());

    IngressoCheCede tutto("{\"ETitolo\":");
    std::istream in2(&tutto);
    std::string testo;
    LeggiTuttoLimitato(in2, testo, 100);
    EXPECT_TRUE(in2.bad());
}

// The reader's own bound, on a text never touched past its first page.
TEST(SchedaJsonLimite, UnTestoOltreIlLimiteERifiutatoSenzaLeggerlo)
{
    const std::size_t lunghezza = LimiteSchedaJson + 1;
    void* m =
        ::mmap(nullptr, lunghezza, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(m, MAP_FAILED);
    static_cast<char*>(m)[0] = '{';
    std::vector<std::string> errori;
    EXPECT_FALSE(SchedaDaJson(std::string_view(static_cast<char*>(m), lunghezza), errori));
    EXPECT_EQ(errori, std::vector<std::string>{"JSON troppo grande: supera il limite di 256 MB"});
    errori.clear();
    EXPECT_FALSE(SchedaDaJson(std::string_view(static_cast<char*>(m), lunghezza - 1), errori));
    ASSERT_EQ(errori.size(), 1u);
    EXPECT_NE(errori[0].find("JSON non valido"), std::string::npos) << errori[0];
    ::munmap(m, lunghezza);
}

} // namespace
} // namespace vendrisa::cli
