// A process saving a big card over an existing one is killed with SIGKILL at random
// moments: the card on disk must always be a whole card, the old or the new one, and what
// a killed save leaves behind must not get in the way of the next save.

#include "card/file_sicuro.h"
#include "card/formato.h"
#include "file_di_prova.h"
#include "processo_figlio.h"
#include "prove_lunghe.h"
#include "schede_grandi.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <random>
#include <thread>

using namespace vendrisa;
using namespace vendrisa::prova;
using namespace vendrisa::test;
using Orologio = std::chrono::steady_clock;

namespace
{

constexpr int NumeroUccisioni = 200;
#ifdef VENDRISA_CON_SANITIZER
// The sanitizer build looks for memory errors, not for long saves; smaller cards keep the
// 200 kills within the time of the normal build.
constexpr size_t ByteMemo = 512u << 10;
#else
constexpr size_t ByteMemo = 2u << 20;
#endif
constexpr int OgniQuanteVd4 = 40; // run vd4 check on every 40th surviving file
// Every 5th kill is aimed: it falls as soon as a save in progress shows on disk. Random
// delays alone may all miss the short stretch in which a save has a file on disk (under the
// sanitizer most of a save is spent building and checking the bytes, before any file).
constexpr int OgniQuanteMirate = 5;

template <class Insieme> Insieme Differenza(const Insieme& a, const Insieme& b)
{
    Insieme d;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(d, d.end()));
    return d;
}

// XDG_CACHE_HOME for one scope; the killed child inherits it.
class Cache
{
public:
    explicit Cache(const std::string& cartella)
    {
        if (const char* v = std::getenv("XDG_CACHE_HOME")) {
            vecchia_ = v;
            cera_ = true;
        }
        setenv("XDG_CACHE_HOME", cartella.c_str(), 1);
    }
    ~Cache()
    {
        if (cera_)
            setenv("XDG_CACHE_HOME", vecchia_.c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
    }

private:
    std::string vecchia_;
    bool cera_ = false;
};

// Watches one folder for the first file a save creates in it.
class Osservatore
{
public:
    explicit Osservatore(const std::string& cartella) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (fd_ >= 0 && inotify_add_watch(fd_, cartella.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~Osservatore()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    Osservatore(const Osservatore&) = delete;
    Osservatore& operator=(const Osservatore&) = delete;

    bool valido() const { return fd_ >= 0; }
    // Drops the events seen so far.
    void svuota()
    {
        alignas(inotify_event) char buffer[4096];
        while (read(fd_, buffer, sizeof buffer) > 0) {
        }
    }
    // Waits up to the timeout for a new entry; true when one came.
    bool attendiVoce(int millisecondi)
    {
        pollfd p{fd_, POLLIN, 0};
        return poll(&p, 1, millisecondi) == 1 && (p.revents & POLLIN);
    }

private:
    int fd_;
};

// sulPosto: the card has a second hard link, so every save writes it in place behind a copy
// in the cache; a killed save can leave the card torn, and the next read must put it back.
void Uccisioni(bool sulPosto, int uccisioni)
{
    const unsigned seme = SemeDellaProva();
    std::printf("seme %u (VENDRISA_SEME=%u per ripetere gli stessi ritardi)\n", seme, seme);
    std::mt19937 caso(seme);

    std::array<Scheda, NumeroVarianti> schede;
    std::array<std::string, NumeroVarianti> byte;
    for (int v = 0; v < NumeroVarianti; ++v) {
        schede[static_cast<size_t>(v)] = SchedaGrande(v, ByteMemo);
        byte[static_cast<size_t>(v)] = SerializzaScheda(schede[static_cast<size_t>(v)]);
    }
    // Three different cards, so that a save that returned and was then lost shows up.
    ASSERT_NE(byte[0], byte[1]);
    ASSERT_NE(byte[1], byte[2]);
    ASSERT_NE(byte[0], byte[2]);

    CartellaTemporanea cartella, cartellaCache;
    Cache cache(cartellaCache.percorso());
    const std::string copie = cartellaCache / "vendrisa";
    const std::string nome = "scheda.vd4";
    const std::string file = cartella / nome;
    const std::string altroNome = "altro.vd4";

    // The kill delays span a few saves; saves in this process give the scale, by their median:
    // one flush that waits for a disk busy with an earlier build would stretch every delay.
    ScriviScheda(file, schede[0]);
    if (sulPosto) {
        ASSERT_EQ(link(file.c_str(), (cartella / altroNome).c_str()), 0);
    }
    std::array<Orologio::duration, 5> durate;
    for (Orologio::duration& d : durate) {
        const auto inizio = Orologio::now();
        ScriviScheda(file, schede[0]);
        d = Orologio::now() - inizio;
    }
    std::nth_element(durate.begin(), durate.begin() + 2, durate.end());
    const auto durataSalvataggio = durate[2];
    const auto ritardoMassimo =
        std::max<Orologio::duration>(5 * durataSalvataggio / 2, std::chrono::milliseconds(2));
    std::uniform_int_distribution<long long> ritardo(0, ritardoMassimo.count());

    // Where a save in progress leaves its mark: its temporary file beside the card, or, in
    // place, its copy of the old card in the cache.
    // The saves above made the cache's folder.
    Osservatore osservatore(sulPosto ? copie : cartella.percorso());
    ASSERT_TRUE(osservatore.valido()) << "inotify on " << (sulPosto ? copie : cartella.percorso());
    int mirate = 0;

    size_t attuale = 0; // variant now on disk
    std::set<std::string> randagiPrecedenti;
    int conRandagio = 0, vecchia = 0, nuova = 0, salvataggiCompiuti = 0, controlliVd4 = 0;
    int ripristinate = 0;
    int conCopia = 0; // in place: killed while the copy of the old card was in the cache

    for (int giro = 0; giro < uccisioni; ++giro) {
        SCOPED_TRACE("giro " + std::to_string(giro));
        const std::set<std::string> prima = cartella.voci();

        const size_t primaVariante = (attuale + 1) % NumeroVarianti;
        ProcessoFiglio figlio({VENDRISA_FIGLIO, "ciclo", file, std::to_string(primaVariante),
                               std::to_string(ByteMemo)});
        const bool mirata = giro % OgniQuanteMirate == OgniQuanteMirate - 1;
        if (mirata)
            osservatore.svuota();
        ASSERT_EQ(figlio.leggiByte(), 'R') << "the helper did not start";
        if (mirata) {
            ASSERT_TRUE(osservatore.attendiVoce(30000)) << "no save began within 30 s";
            ++mirate;
        } else {
            std::this_thread::sleep_for(Orologio::duration(ritardo(caso)));
        }
        figlio.uccidi();
        const std::string segnali = figlio.leggiTutto();
        const int stato = figlio.attendi();
        ASSERT_TRUE(WIFSIGNALED(stato) && WTERMSIG(stato) == SIGKILL)
            << "the helper ended on its own, status " << stato;
        const auto compiuti = static_cast<size_t>(std::count(segnali.begin(), segnali.end(), '.'));
        salvataggiCompiuti += static_cast<int>(compiuti);
        if (sulPosto && !VociDi(copie).empty())
            ++conCopia;

        // In place, the card may be torn: the next read finds the copy and puts the old
        // card back, and says so.
        const RisultatoLettura letta = LeggiScheda(file);
        ASSERT_TRUE(letta.ok()) << letta.errore.descrizione();
        if (!letta.avviso.empty()) {
            ASSERT_TRUE(sulPosto) << "restored a card saved by replacement";
            EXPECT_EQ(letta.avviso, AvvisoRipristino);
            ++ripristinate;
        }
        if (sulPosto) {
            for (const auto& c : VociDi(copie))
                EXPECT_EQ(c.substr(c.size() - 4), ".tmp") << "the read left the copy " << c;
            EXPECT_EQ(LeggiFile(cartella / altroNome), LeggiFile(file));
        }

        // The last save that returned is on disk, or the one after it if the kill fell
        // between its rename and its report; anything else is a torn or lost save.
        const std::string suDisco = LeggiFile(file);
        const auto trovata = std::find(byte.begin(), byte.end(), suDisco);
        ASSERT_NE(trovata, byte.end()) << "not a whole card: " << suDisco.size() << " bytes";
        const auto variante = static_cast<size_t>(trovata - byte.begin());
        const size_t attesa = (attuale + compiuti) % NumeroVarianti;
        ASSERT_TRUE(variante == attesa || variante == (attesa + 1) % NumeroVarianti)
            << "variant " << variante << " on disk after " << compiuti
            << " completed saves starting from " << attuale;
        (variante == attesa ? vecchia : nuova)++;
        ASSERT_TRUE(letta.scheda == schede[variante]);
        if (!letta.avviso.empty()) {
            EXPECT_EQ(variante, attesa) << "restored, yet not the card of the last save";
        }

        if (giro % OgniQuanteVd4 == 0) {
            ASSERT_STRNE(VENDRISA_VD4, "") << "vd4 was not built";
            const EsitoProgramma esito = EseguiProgramma({VENDRISA_VD4, "check", file});
            EXPECT_EQ(esito.codice, 0) << esito.uscita;
            EXPECT_NE(esito.uscita.find("ok"), std::string::npos) << esito.uscita;
            ++controlliVd4;
        }

        const std::set<std::string> dopo = cartella.voci();
        ASSERT_TRUE(dopo.count(nome));
        std::set<std::string> randagi = Differenza(dopo, prima);
        randagi.erase(nome);
        ASSERT_LE(randagi.size(), 1u) << "more than one stray file after one kill";
        conRandagio += static_cast<int>(randagi.size());
        if (sulPosto) {
            ASSERT_TRUE(randagi.empty()) << "an in-place save left a file beside the card";
        }

        // The next save goes through, whatever the killed one left behind, removes the
        // killed save's temporary file and leaves none of its own.
        const size_t prossima = (variante + 1) % NumeroVarianti;
        ASSERT_NO_THROW(ScriviScheda(file, schede[prossima]));
        ASSERT_EQ(LeggiFile(file), byte[prossima]);
        EXPECT_TRUE(Differenza(cartella.voci(), dopo).empty()) << "the save left a file";
        for (const auto& r : randagi)
            EXPECT_FALSE(cartella.voci().count(r)) << "the stale temporary " << r << " stayed";
        if (sulPosto) {
            EXPECT_TRUE(VociDi(copie).empty()) << "the save left a copy in the cache";
        }
        attuale = prossima;

        // Keep the last kill's stray for the next round to stumble on; drop older ones so
        // that the folder does not fill the disk.
        for (const auto& r : randagiPrecedenti)
            std::remove((cartella / r).c_str());
        randagiPrecedenti = randagi;
    }

    std::printf(
        "%s, %d uccisioni: %d con la scheda di prima, %d con quella nuova, %d con un "
        "file temporaneo rimasto, %d con la copia nella cache, %d ripristinate dalla copia; "
        "%d salvataggi compiuti dal figlio; vd4 check %d volte; %d uccisioni mirate; un "
        "salvataggio di %zu byte: %.1f ms\n",
        sulPosto ? "sul posto" : "per sostituzione", uccisioni, vecchia, nuova, conRandagio,
        conCopia, ripristinate, salvataggiCompiuti, controlliVd4, mirate, byte[0].size(),
        std::chrono::duration<double, std::milli>(durataSalvataggio).count());
    // The kills are meant to land inside saves; if none did, the test proved nothing. A save
    // by replacement shows it by its temporary file left behind, one in place by its copy in
    // the cache (an in-place save never leaves a file beside the card). The aimed kills make
    // this all but certain.
    EXPECT_GT(conRandagio + conCopia + nuova, 0);
}

} // namespace

TEST(Crash, SigkillDuranteIlSalvataggioLasciaLaSchedaVecchiaONuova)
{
    Uccisioni(false, NumeroUccisioni);
}

TEST(Crash, SigkillDuranteIlSalvataggioSulPostoLasciaLaSchedaVecchiaONuova)
{
    Uccisioni(true, NumeroUccisioni / 2);
}
