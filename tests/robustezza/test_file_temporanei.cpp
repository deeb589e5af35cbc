// The temporary file of a save: created exclusively in the target's folder, never through a
// planted link, never clashing with another process's save; links to a card stay links;
// permission bits are the old file's or the usual default.

#include "card/file_sicuro.h"
#include "card/formato.h"
#include "file_di_prova.h"
#include "processo_figlio.h"
#include "schede_grandi.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vendrisa;
using namespace vendrisa::prova;
using namespace vendrisa::test;

namespace
{

bool ELink(const std::string& nome)
{
    struct stat st = {};
    return lstat(nome.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::string DestinazioneLink(const std::string& nome)
{
    char buf[4096];
    const ssize_t n = readlink(nome.c_str(), buf, sizeof buf);
    return n < 0 ? std::string() : std::string(buf, static_cast<size_t>(n));
}

mode_t Modo(const std::string& nome)
{
    struct stat st = {};
    EXPECT_EQ(stat(nome.c_str(), &st), 0) << nome;
    return st.st_mode & 07777;
}

class UmaskTemporanea
{
public:
    explicit UmaskTemporanea(mode_t m) : vecchia_(umask(m)) {}
    ~UmaskTemporanea() { umask(vecchia_); }

private:
    mode_t vecchia_;
};

Scheda SchedaPiccola(const char* titolo)
{
    Scheda s;
    s.valore(Campo::ETitolo) = titolo;
    s.righe(Campo::MDescriz) = {"prima riga", "seconda"};
    return s;
}

} // namespace

// ---- Two processes saving at once --------------------------------------------------------

struct CasoConcorrenza {
    const char* nome;
    bool stessoFile;
    bool collegamento = false; // a second hard link: both save in place, one after the other
};
void PrintTo(const CasoConcorrenza& c, std::ostream* os)
{
    *os << c.nome;
}

class DueSalvataggi : public ::testing::TestWithParam<CasoConcorrenza>
{
};

TEST_P(DueSalvataggi, NonSiScontrano)
{
    constexpr size_t Byte = 256u << 10;
    constexpr int Volte = 30;
    CartellaTemporanea cartella;
    const std::string fileA = cartella / "a.vd4";
    const std::string fileB = GetParam().stessoFile ? fileA : cartella / "b.vd4";
    CartellaTemporanea cartellaCache;
    const char* cacheDiPrima = std::getenv("XDG_CACHE_HOME");
    const std::string cacheVecchia = cacheDiPrima ? cacheDiPrima : "";
    setenv("XDG_CACHE_HOME", cartellaCache.percorso().c_str(), 1);
    struct Ripristina {
        bool cera;
        std::string valore;
        ~Ripristina()
        {
            if (cera)
                setenv("XDG_CACHE_HOME", valore.c_str(), 1);
            else
                unsetenv("XDG_CACHE_HOME");
        }
    } ripristina{cacheDiPrima != nullptr, cacheVecchia};
    ScriviScheda(fileA, SchedaPiccola("vecchia"));
    if (fileB != fileA)
        ScriviScheda(fileB, SchedaPiccola("vecchia"));
    if (GetParam().collegamento) {
        ASSERT_EQ(link(fileA.c_str(), (cartella / "link.vd4").c_str()), 0);
    }

    const std::string byte = std::to_string(Byte), volte = std::to_string(Volte);
    ProcessoFiglio primo({VENDRISA_FIGLIO, "ripeti", fileA, "0", byte, volte});
    ProcessoFiglio secondo({VENDRISA_FIGLIO, "ripeti", fileB, "1", byte, volte});
    // Both have built their card before either starts saving.
    ASSERT_EQ(primo.leggiByte(), 'R');
    ASSERT_EQ(secondo.leggiByte(), 'R');
    primo.scrivi("G");
    secondo.scrivi("G");
    const int statoPrimo = primo.attendi();
    const int statoSecondo = secondo.attendi();
    EXPECT_TRUE(WIFEXITED(statoPrimo) && WEXITSTATUS(statoPrimo) == 0) << statoPrimo;
    EXPECT_TRUE(WIFEXITED(statoSecondo) && WEXITSTATUS(statoSecondo) == 0) << statoSecondo;

    const std::string attesoA = SerializzaScheda(SchedaGrande(0, Byte));
    const std::string attesoB = SerializzaScheda(SchedaGrande(1, Byte));
    if (GetParam().stessoFile) {
        const std::string suDisco = LeggiFile(fileA);
        EXPECT_TRUE(suDisco == attesoA || suDisco == attesoB)
            << "not one whole card: " << suDisco.size() << " bytes";
        if (GetParam().collegamento) {
            EXPECT_EQ(LeggiFile(cartella / "link.vd4"), suDisco);
            EXPECT_EQ(cartella.voci(), (std::set<std::string>{"a.vd4", "link.vd4"}));
            const std::string copie = cartellaCache / "vendrisa";
            EXPECT_TRUE(VociDi(copie).empty());
        } else {
            EXPECT_EQ(cartella.voci(), (std::set<std::string>{"a.vd4"}));
        }
    } else {
        EXPECT_TRUE(LeggiFile(fileA) == attesoA);
        EXPECT_TRUE(LeggiFile(fileB) == attesoB);
        EXPECT_EQ(cartella.voci(), (std::set<std::string>{"a.vd4", "b.vd4"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Cartella, DueSalvataggi,
                         ::testing::Values(CasoConcorrenza{"StessoFile", true},
                                           CasoConcorrenza{"FileDiversi", false},
                                           CasoConcorrenza{"StessoFileSulPosto", true, true}),
                         [](const auto& info) { return std::string(info.param.nome); });

// ---- A link planted at the name of the temporary file ----------------------------------

namespace
{

// The real operations, except that the first temporary name is one an attacker could have
// guessed; records what was created.
class NomePrevedibile : public OperazioniPosix
{
public:
    std::string suffissoCasuale() override
    {
        return chiesti_++ == 0 ? "PREVISTO" : OperazioniPosix::suffissoCasuale();
    }
    int apri(const std::string& percorso, int flag, mode_t modo, int& fd) override
    {
        if (flag & O_CREAT)
            creati.push_back(percorso);
        return OperazioniPosix::apri(percorso, flag, modo, fd);
    }
    std::vector<std::string> creati;

private:
    int chiesti_ = 0;
};

enum class Trappola { LinkAFileAltrui, LinkAllaSchedaStessa, FileAltrui };

struct CasoTrappola {
    const char* nome;
    Trappola trappola;
};
void PrintTo(const CasoTrappola& c, std::ostream* os)
{
    *os << c.nome;
}

} // namespace

class LinkPiantato : public ::testing::TestWithParam<CasoTrappola>
{
};

TEST_P(LinkPiantato, NonVieneSeguito)
{
    CartellaTemporanea cartella, altrove;
    const std::string file = cartella / "scheda.vd4";
    const std::string previsto = cartella / ".scheda.vd4.vendrisa-PREVISTO.tmp";
    const std::string vittima = altrove / "vittima";
    const std::string contenutoVittima = "da non toccare\n";

    ScriviScheda(file, SchedaPiccola("vecchia"));
    const std::string vecchia = LeggiFile(file);
    ScriviFile(vittima, contenutoVittima);

    std::string bersaglio;
    switch (GetParam().trappola) {
    case Trappola::LinkAFileAltrui:
        bersaglio = vittima;
        break;
    case Trappola::LinkAllaSchedaStessa:
        bersaglio = file;
        break;
    case Trappola::FileAltrui:
        break;
    }
    if (bersaglio.empty())
        ScriviFile(previsto, contenutoVittima);
    else
        ASSERT_EQ(symlink(bersaglio.c_str(), previsto.c_str()), 0);

    const Scheda nuova = SchedaPiccola("nuova");
    NomePrevedibile op;
    {
        SostituzioneOperazioni sostituzione(op);
        ASSERT_NO_THROW(ScriviScheda(file, nuova));
    }
    // The guessed name was tried first, so the trap was really in the way.
    ASSERT_FALSE(op.creati.empty());
    EXPECT_EQ(op.creati.front(), previsto);

    const RisultatoLettura letta = LeggiScheda(file);
    ASSERT_TRUE(letta.ok());
    EXPECT_TRUE(letta.scheda == nuova);
    EXPECT_FALSE(ELink(file));
    EXPECT_EQ(LeggiFile(vittima), contenutoVittima);
    if (bersaglio.empty()) {
        EXPECT_EQ(LeggiFile(previsto), contenutoVittima);
    } else {
        EXPECT_TRUE(ELink(previsto));
        EXPECT_EQ(DestinazioneLink(previsto), bersaglio);
    }
    EXPECT_EQ(cartella.voci(),
              (std::set<std::string>{"scheda.vd4", ".scheda.vd4.vendrisa-PREVISTO.tmp"}));
    EXPECT_NE(LeggiFile(file), vecchia);
}

INSTANTIATE_TEST_SUITE_P(
    NomeTemporaneo, LinkPiantato,
    ::testing::Values(CasoTrappola{"LinkAFileAltrui", Trappola::LinkAFileAltrui},
                      CasoTrappola{"LinkAllaSchedaStessa", Trappola::LinkAllaSchedaStessa},
                      CasoTrappola{"FileAltrui", Trappola::FileAltrui}),
    [](const auto& info) { return std::string(info.param.nome); });

// ---- Saving through a link to a card ---------------------------------------------------

struct CasoLink {
    const char* nome;
    const char* scheda; // where the card really is, under the test's folder
    // The links, first the one saved through, each with its content; a content starting
    // with "/" is made absolute within the test's folder.
    std::vector<std::pair<const char*, const char*>> link;
};

void PrintTo(const CasoLink& c, std::ostream* os)
{
    *os << c.nome;
}

class SalvataggioAttraversoLink : public ::testing::TestWithParam<CasoLink>
{
};

TEST_P(SalvataggioAttraversoLink, SostituisceLaSchedaETieneIlLink)
{
    const CasoLink& caso = GetParam();
    CartellaTemporanea cartella;
    const auto contenutoDi = [&](const char* c) {
        return c[0] == '/' ? cartella.percorso() + c : std::string(c);
    };
    ASSERT_EQ(mkdir((cartella / "vere").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((cartella / "link").c_str(), 0755), 0);
    const std::string scheda = cartella / caso.scheda;
    ScriviScheda(scheda, SchedaPiccola("vecchia"));
    ASSERT_EQ(chmod(scheda.c_str(), 0640), 0);
    for (const auto& [link, contenuto] : caso.link)
        ASSERT_EQ(symlink(contenutoDi(contenuto).c_str(), (cartella / link).c_str()), 0) << link;
    const auto atteseVere = VociDi(cartella / "vere");
    const auto atteseLink = VociDi(cartella / "link");

    const Scheda nuova = SchedaPiccola("nuova");
    const std::string salvaCon = cartella / caso.link.front().first;
    ASSERT_NO_THROW(ScriviScheda(salvaCon, nuova));

    for (const auto& [link, contenuto] : caso.link) {
        EXPECT_TRUE(ELink(cartella / link)) << link << " is no longer a link";
        EXPECT_EQ(DestinazioneLink(cartella / link), contenutoDi(contenuto));
    }
    EXPECT_FALSE(ELink(scheda));
    EXPECT_EQ(LeggiFile(scheda), SerializzaScheda(nuova));
    EXPECT_EQ(Modo(scheda), 0640u);
    const RisultatoLettura letta = LeggiScheda(salvaCon);
    ASSERT_TRUE(letta.ok());
    EXPECT_TRUE(letta.scheda == nuova);
    // No temporary file left in either folder.
    EXPECT_EQ(VociDi(cartella / "vere"), atteseVere);
    EXPECT_EQ(VociDi(cartella / "link"), atteseLink);
}

INSTANTIATE_TEST_SUITE_P(
    Link, SalvataggioAttraversoLink,
    ::testing::Values(CasoLink{"Assoluto", "vere/s.vd4", {{"link/l.vd4", "/vere/s.vd4"}}},
                      CasoLink{"NellaStessaCartella", "vere/s.vd4", {{"vere/l.vd4", "s.vd4"}}},
                      CasoLink{"Catena",
                               "vere/s.vd4",
                               {{"link/l1.vd4", "l2.vd4"}, {"link/l2.vd4", "../vere/s.vd4"}}}),

    [](const auto& info) { return std::string(info.param.nome); });

// ---- Permission bits --------------------------------------------------------------------

class FileNuovo : public ::testing::TestWithParam<mode_t>
{
};

TEST_P(FileNuovo, HaIPermessiDiDefault)
{
    CartellaTemporanea cartella;
    const std::string file = cartella / "nuova.vd4";
    {
        UmaskTemporanea maschera(GetParam());
        ScriviScheda(file, SchedaPiccola("nuova"));
    }
    EXPECT_EQ(Modo(file), 0666u & ~GetParam());
}

INSTANTIATE_TEST_SUITE_P(Umask, FileNuovo, ::testing::Values(0027, 0077, 0002, 0000));

class FileEsistente : public ::testing::TestWithParam<mode_t>
{
};

TEST_P(FileEsistente, TieneIlSuoModo)
{
    CartellaTemporanea cartella;
    const std::string file = cartella / "vecchia.vd4";
    ScriviScheda(file, SchedaPiccola("vecchia"));
    ASSERT_EQ(chmod(file.c_str(), GetParam()), 0);
    {
        // A umask that would give other bits, so that the bits can only come from the file.
        UmaskTemporanea maschera(0077);
        ScriviScheda(file, SchedaPiccola("nuova"));
    }
    EXPECT_EQ(Modo(file), GetParam());
    EXPECT_EQ(LeggiFile(file), SerializzaScheda(SchedaPiccola("nuova")));
}

INSTANTIATE_TEST_SUITE_P(Modo, FileEsistente,
                         ::testing::Values(0600, 0640, 0644, 0604, 0666, 0750));
