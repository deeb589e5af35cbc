// vd4's bulk outputs killed with SIGKILL at random moments: after every kill each card that
// vd4 make -d was writing is the old one or the new one, whole, and a workbook of vd4 xlsx is
// the old one or the new one; the next run leaves none of the killed run's temporaries. The
// seed is printed; VENDRISA_SEME=N repeats it.

#include "card/formato.h"
#include "file_di_prova.h"
#include "processo_figlio.h"
#include "prove_lunghe.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <thread>

using namespace vendrisa;
using namespace vendrisa::prova;
using namespace vendrisa::test;

namespace
{

using Orologio = std::chrono::steady_clock;

// vd4 with its standard input from a file; exec, so that the kill reaches vd4 itself.
std::vector<std::string> Vd4DaFile(const std::string& ingresso, std::vector<std::string> argomenti)
{
    std::vector<std::string> c = {"/bin/sh", "-c", "exec \"$0\" \"$@\" <\"$VENDRISA_INGRESSO\"",
                                  VENDRISA_VD4};
    c.insert(c.end(), argomenti.begin(), argomenti.end());
    ::setenv("VENDRISA_INGRESSO", ingresso.c_str(), 1);
    return c;
}

// Starts the command and kills it after ritardo (or lets it end first); true when killed.
bool UccidiDopo(const std::vector<std::string>& comando, Orologio::duration ritardo)
{
    ProcessoFiglio figlio(comando);
    std::this_thread::sleep_for(ritardo);
    figlio.uccidi();
    figlio.leggiTutto();
    const int stato = figlio.attendi();
    return WIFSIGNALED(stato) && WTERMSIG(stato) == SIGKILL;
}

Orologio::duration Durata(const std::vector<std::string>& comando)
{
    const auto inizio = Orologio::now();
    const EsitoProgramma e = EseguiProgramma(comando);
    EXPECT_EQ(e.codice, 0) << e.uscita;
    return Orologio::now() - inizio;
}

std::set<std::string> Temporanei(const std::string& cartella)
{
    std::set<std::string> r;
    for (const std::string& v : VociDi(cartella))
        if (!v.empty() && v[0] == '.')
            r.insert(v);
    return r;
}

constexpr int Schede = 300; // two batches of vd4 make -d

std::string Righe(const std::string& titolo)
{
    std::string r;
    for (int i = 0; i < Schede; ++i)
        r += "{\"file\":\"s" + std::to_string(i) + "\",\"ETitolo\":\"" + titolo + " " +
             std::to_string(i) + "\",\"MDescriz\":[\"" + std::string(2000, 'x') + "\"]}\n";
    return r;
}

TEST(UccisioniVd4, MakeCartellaOgniSchedaVecchiaONuova)
{
    ASSERT_STRNE(VENDRISA_VD4, "") << "vd4 was not built";
    const unsigned seme = SemeDellaProva();
    std::printf("seme %u (VENDRISA_SEME=%u per ripetere gli stessi ritardi)\n", seme, seme);
    std::mt19937 caso(seme);
    CartellaTemporanea t;
    const std::string cartella = t / "schede";
    const std::array<std::string, 2> titoli = {"Alfa", "Beta"};
    std::array<std::string, 2> ingressi;
    for (size_t v = 0; v < 2; ++v) {
        ingressi[v] = t / ("righe" + std::to_string(v) + ".jsonl");
        ScriviFile(ingressi[v], Righe(titoli[v]));
    }
    const auto comando = [&](size_t v) {
        return Vd4DaFile(ingressi[v], {"make", "-d", cartella, "--sovrascrivi"});
    };
    // The scale of the delays: the longer of a run that makes the cards and one that replaces
    // them.
    const auto durata = std::max(Durata(comando(0)), Durata(comando(1)));
    std::uniform_int_distribution<long long> ritardo(0, (durata * 3 / 2).count());

    int uccise = 0, miste = 0;
    for (int giro = 0; giro < 40; ++giro) {
        SCOPED_TRACE("giro " + std::to_string(giro));
        uccise +=
            UccidiDopo(comando(static_cast<size_t>(giro % 2)), Orologio::duration(ritardo(caso)));
        std::set<size_t> varianti;
        for (int i = 0; i < Schede; ++i) {
            const RisultatoLettura l = LeggiScheda(cartella + "/s" + std::to_string(i) + ".vd4");
            ASSERT_TRUE(l.ok()) << "s" << i << " torn: " << l.errore.descrizione();
            const std::string& titolo = l.scheda.valore(Campo::ETitolo);
            const size_t v = titolo.rfind(titoli[0], 0) == 0 ? 0 : 1;
            ASSERT_EQ(titolo, titoli[v] + " " + std::to_string(i));
            varianti.insert(v);
        }
        miste += varianti.size() == 2;
    }
    // The next whole run takes what the killed ones left.
    Durata(comando(0));
    EXPECT_EQ(Temporanei(cartella), std::set<std::string>{}) << "temporaries left behind";
    EXPECT_EQ(VociDi(cartella).size(), static_cast<size_t>(Schede));
    EXPECT_GT(uccise, 0) << "every run ended before its kill";
    std::printf("%d uccisioni, %d a metà del lavoro (schede vecchie e nuove insieme)\n", uccise,
                miste);
}

// A workbook is whole when its zip directory closes it: its end record is in the last 22 bytes
// (vd4 writes no zip comment).
bool CartellaDiLavoroIntera(const std::string& contenuto)
{
    return contenuto.size() > 22 && contenuto.rfind("PK", 0) == 0 &&
           contenuto.compare(contenuto.size() - 22, 4, "PK\x05\x06") == 0;
}

TEST(UccisioniVd4, XlsxVecchioONuovo)
{
    ASSERT_STRNE(VENDRISA_VD4, "") << "vd4 was not built";
    const unsigned seme = SemeDellaProva();
    std::printf("seme %u (VENDRISA_SEME=%u per ripetere gli stessi ritardi)\n", seme, seme);
    std::mt19937 caso(seme + 1);
    CartellaTemporanea t;
    // Two sets of cards of different sizes, of letters that do not compress much, so that the
    // two workbooks differ in length by far more than the few bytes their time stamps move
    // the compressed length by.
    std::array<std::vector<std::string>, 2> schede;
    std::mt19937 lettere(7);
    for (size_t v = 0; v < 2; ++v) {
        for (int i = 0; i < 300; ++i) {
            Scheda s;
            s.valore(Campo::ETitolo) = "Scheda " + std::to_string(i);
            std::string testo(v == 0 ? 1000 : 3000, ' ');
            for (char& c : testo)
                c = static_cast<char>('a' + lettere() % 26);
            s.righe(Campo::MDescriz) = {testo};
            schede[v].push_back(t / ("v" + std::to_string(v) + "-" + std::to_string(i) + ".vd4"));
            ScriviScheda(schede[v].back(), s);
        }
    }
    const std::string uscita = t / "uscita/schede.xlsx";
    ::mkdir((t / "uscita").c_str(), 0755);
    const auto comando = [&](size_t v) {
        std::vector<std::string> c = {VENDRISA_VD4, "xlsx", "-o", uscita};
        c.insert(c.end(), schede[v].begin(), schede[v].end());
        return c;
    };
    std::array<size_t, 2> lunghezze;
    Orologio::duration durata{};
    for (size_t v = 0; v < 2; ++v) {
        durata = std::max(durata, Durata(comando(v)));
        lunghezze[v] = LeggiFile(uscita).size();
    }
    ASSERT_GT(std::max(lunghezze[0], lunghezze[1]) - std::min(lunghezze[0], lunghezze[1]),
              size_t{100000});
    const auto vicino = [](size_t a, size_t b) { return (a > b ? a - b : b - a) < 256; };
    std::uniform_int_distribution<long long> ritardo(0, (durata * 3 / 2).count());
    int uccise = 0;
    for (int giro = 0; giro < 40; ++giro) {
        SCOPED_TRACE("giro " + std::to_string(giro));
        uccise +=
            UccidiDopo(comando(static_cast<size_t>(giro % 2)), Orologio::duration(ritardo(caso)));
        const std::string c = LeggiFile(uscita);
        ASSERT_TRUE(CartellaDiLavoroIntera(c)) << "torn workbook, " << c.size() << " bytes";
        ASSERT_TRUE(vicino(c.size(), lunghezze[0]) || vicino(c.size(), lunghezze[1]))
            << c.size() << " bytes, neither " << lunghezze[0] << " nor " << lunghezze[1];
    }
    // The next run removes what the killed ones left beside the workbook.
    Durata(comando(0));
    EXPECT_EQ(VociDi(t / "uscita"), std::set<std::string>{"schede.xlsx"});
    EXPECT_GT(uccise, 0) << "every run ended before its kill";
}

} // namespace
