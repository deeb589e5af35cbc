// A shell runs vd4 sito in a loop on one target, two sites in turn, and is killed with
// SIGKILL, with the run it is in, at random moments: the target must always be one of the
// two sites whole, and the next run must leave nothing hidden beside it, whatever the killed
// one left there.

#include "card/formato.h"
#include "file_di_prova.h"
#include "processi_sito.h"
#include "prove_lunghe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>

namespace vendrisa
{
namespace
{

using namespace vendrisa::test;
using Orologio = std::chrono::steady_clock;

constexpr int NumeroUccisioni = 50;

// Kills the loop's whole process group and reaps all of it: the run it was in, orphaned
// when the shell dies, comes to this process, which reaps orphans.
void UccidiGruppo(Processo& ciclo)
{
    ::kill(-ciclo.pid(), SIGKILL);
    ciclo.attendi();
    int stato;
    while (::waitpid(-ciclo.pid(), &stato, 0) > 0 || errno == EINTR) {
    }
}

std::map<std::string, std::string> Sito(const std::string& cartella)
{
    auto s = Istantanea(cartella);
    s.erase(""); // the folder itself: its times and inode are the run's
    return s;
}

TEST(SitoUccisioni, SigkillLasciaIlSitoVecchioONuovoENienteDiNascosto)
{
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const unsigned seme = SemeDellaProva();
    std::printf("seme %u (VENDRISA_SEME=%u per ripetere gli stessi ritardi)\n", seme, seme);
    std::mt19937 caso(seme);

    CartellaTemporanea t;
    const std::string casa = t / "casa", dove = t / "dove", sito = dove + "/sito";
    ASSERT_EQ(::mkdir(casa.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(dove.c_str(), 0755), 0);
    // Two sites of different sizes, so that a page count or a file of the other shows up.
    std::array<std::vector<std::string>, 2> schede;
    for (int s = 0; s < 2; ++s) {
        const std::string c = t / ("schede" + std::to_string(s));
        ASSERT_EQ(::mkdir(c.c_str(), 0755), 0);
        for (int i = 0; i < (s ? 250 : 400) / QuotaSchede; ++i) {
            Scheda scheda;
            scheda.valore(Campo::ETitolo) = (s ? "Beta " : "Alfa ") + std::to_string(i);
            scheda.righe(Campo::MDescriz) = {std::string(2000, static_cast<char>('a' + i % 26))};
            schede[static_cast<size_t>(s)].push_back(c + "/" + std::to_string(i) + ".vd4");
            ScriviScheda(schede[static_cast<size_t>(s)].back(), scheda);
        }
    }
    std::array<std::map<std::string, std::string>, 2> siti;
    for (int s = 0; s < 2; ++s) {
        const std::string r = t / ("rif" + std::to_string(s));
        ASSERT_EQ(::mkdir(r.c_str(), 0755), 0);
        const Esecuzione e = EseguiSito(r + "/sito", schede[static_cast<size_t>(s)], casa);
        ASSERT_EQ(e.codice, 0) << e.errore;
        siti[static_cast<size_t>(s)] = Sito(r + "/sito");
    }
    ASSERT_NE(siti[0], siti[1]);

    // The delays span a run or two of the loop; runs here give the scale, by their median.
    std::array<Orologio::duration, 5> durate;
    for (Orologio::duration& d : durate) {
        const auto inizio = Orologio::now();
        const Esecuzione e = EseguiSito(sito, schede[0], casa);
        ASSERT_EQ(e.codice, 0) << e.errore;
        d = Orologio::now() - inizio;
    }
    std::nth_element(durate.begin(), durate.begin() + 2, durate.end());
    const auto durata = durate[2];
    std::uniform_int_distribution<long long> ritardo(0, (5 * durata / 2).count());

    // "$0" is vd4; the loop writes the other site first.
    const std::string ciclo = "while :; do \"$0\" sito -o \"$1\" \"$2\"/*.vd4; "
                              "\"$0\" sito -o \"$1\" \"$3\"/*.vd4; done";
    int vecchio = 0, nuovo = 0, conCartella = 0, conBlocco = 0;
    for (int giro = 0; giro < NumeroUccisioni; ++giro) {
        SCOPED_TRACE("giro " + std::to_string(giro));
        // Before: site 0, all alone.
        ASSERT_EQ(Sito(sito), siti[0]);
        {
            Processo p({"/bin/sh", "-c", ciclo, VD4_BINARIO, sito, t / "schede1", t / "schede0"},
                       casa, true);
            std::this_thread::sleep_for(Orologio::duration(ritardo(caso)));
            UccidiGruppo(p);
        }
        const auto dopo = Sito(sito);
        const bool eraVecchio = dopo == siti[0];
        ASSERT_TRUE(eraVecchio || dopo == siti[1]) << "né il sito di prima né quello nuovo, interi";
        (eraVecchio ? vecchio : nuovo)++;
        const auto nascosti = VociCon(dove, ".sito.");
        conBlocco += static_cast<int>(nascosti.count(".sito.vd4-sito.lock"));
        conCartella += nascosti.size() > nascosti.count(".sito.vd4-sito.lock") ? 1 : 0;

        // The next run goes through, removes what the killed one left and leaves nothing.
        const Esecuzione e = EseguiSito(sito, schede[0], casa);
        ASSERT_EQ(e.codice, 0) << e.errore;
        EXPECT_EQ(e.errore, "");
        EXPECT_EQ(VociDi(dove), std::set<std::string>{"sito"});
    }
    std::printf("%d uccisioni: %d con il sito di prima, %d con quello nuovo, %d con una cartella "
                "nascosta rimasta, %d con il file di blocco rimasto; una esecuzione: %.1f ms\n",
                NumeroUccisioni, vecchio, nuovo, conCartella, conBlocco,
                std::chrono::duration<double, std::milli>(durata).count());
    // The kills are meant to land inside runs; if none left a folder, the test proved nothing.
    EXPECT_GT(conCartella, 0);
}

} // namespace
} // namespace vendrisa
