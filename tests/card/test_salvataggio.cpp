// Saving never destroys the card on disk; reading reports input/output failures by code.

#include "aiuto_test.h"
#include "card/file_sicuro.h"
#include "card/formato.h"
#include "operazioni_guaste.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <set>

namespace vendrisa
{
namespace
{

using test::MorteAMeta;

Scheda schedaNuova()
{
    Scheda s;
    s.valore(Campo::ETitolo) = "Nuova scheda";
    s.valore(Campo::MECap) = "40100";
    s.righe(Campo::MDescriz) = {"prima riga", "", std::string(3000, 'x')};
    return s;
}

mode_t modoDi(const std::string& p)
{
    struct stat st = {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode;
}

int descrittoriAperti()
{
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (::readdir(d))
            ++n;
        ::closedir(d);
    }
    return n;
}

class Salvataggio : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cache_ = std::make_unique<test::CacheTemporanea>(cartellaCache_ / "cache");
        vecchia_ = test::fixture("esempio.vd4");
        scheda_ = cartella_ / "scheda.vd4";
        test::ScriviFile(scheda_, vecchia_);
    }

    // Nothing in the folder but what the test put there.
    void soloFileAttesi(std::set<std::string> attesi = {"scheda.vd4"})
    {
        EXPECT_EQ(cartella_.voci(), attesi);
    }

    std::set<std::string> copieInCache() const
    {
        const std::string copie = cartellaCache_ / "cache/vendrisa";
        return ::access(copie.c_str(), F_OK) == 0 ? test::VociDi(copie) : std::set<std::string>{};
    }

    test::CartellaTemporanea cartella_, cartellaCache_;
    std::unique_ptr<test::CacheTemporanea> cache_;
    std::string vecchia_;
    std::string scheda_;
};

TEST_F(Salvataggio, NewFileGetsContentAndUsualMode)
{
    const mode_t umaskPrima = ::umask(022);
    const std::string nuovo = cartella_ / "nuova.vd4";
    ScriviScheda(nuovo, schedaNuova());
    ::umask(umaskPrima);
    EXPECT_EQ(test::LeggiFile(nuovo), SerializzaScheda(schedaNuova()));
    EXPECT_EQ(modoDi(nuovo) & 07777, 0644u);
    soloFileAttesi({"scheda.vd4", "nuova.vd4"});
}

TEST_F(Salvataggio, ReplacesExistingAndKeepsItsMode)
{
    ASSERT_EQ(::chmod(scheda_.c_str(), 0640), 0);
    ScriviScheda(scheda_, schedaNuova());
    EXPECT_EQ(test::LeggiFile(scheda_), SerializzaScheda(schedaNuova()));
    EXPECT_EQ(modoDi(scheda_) & 07777, 0640u);
    soloFileAttesi();
}

TEST_F(Salvataggio, ReplacingAnotherUsersCardKeepsItsOwner)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can save a card that belongs to someone else";
    ASSERT_EQ(::chown(scheda_.c_str(), 1234, 4321), 0);
    ASSERT_EQ(::chmod(scheda_.c_str(), 0604), 0);
    ScriviScheda(scheda_, schedaNuova());
    struct stat st = {};
    ASSERT_EQ(::stat(scheda_.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 4321u);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(test::LeggiFile(scheda_), SerializzaScheda(schedaNuova()));
    soloFileAttesi();
}

TEST_F(Salvataggio, RefusesCrAnd26BeforeTouchingTheDisk)
{
    for (const char* cattivo : {"a\rb", "a\x1a"}) {
        Scheda s = schedaNuova();
        s.righe(Campo::MHardware) = {"buona", cattivo};
        try {
            ScriviScheda(scheda_, s);
            ADD_FAILURE() << "saved a card holding a byte the file cannot store";
        } catch (const ErroreIO& e) {
            EXPECT_EQ(e.codice(), 0);
            EXPECT_STREQ(
                e.what(),
                "Il campo Descrivi hardware e software contiene un carattere che la scheda non "
                "pu\xC3\xB2 memorizzare");
        }
        EXPECT_EQ(test::LeggiFile(scheda_), vecchia_);
        soloFileAttesi();
    }
    // Nor is a new file created.
    Scheda s;
    s.valore(Campo::EUrls) = "\r";
    EXPECT_THROW(ScriviScheda(cartella_ / "mai.vd4", s), ErroreIO);
    soloFileAttesi();
}

TEST_F(Salvataggio, ThroughSymlinkReplacesTargetAndKeepsLink)
{
    ASSERT_EQ(::mkdir((cartella_ / "sotto").c_str(), 0755), 0);
    const std::string link = cartella_ / "sotto/collegamento.vd4";
    ASSERT_EQ(::symlink("../scheda.vd4", link.c_str()), 0);
    ScriviScheda(link, schedaNuova());
    EXPECT_TRUE(S_ISLNK(modoDi(link)));
    EXPECT_EQ(test::LeggiFile(scheda_), SerializzaScheda(schedaNuova()));
    soloFileAttesi({"scheda.vd4", "sotto"});

    // A dangling link: the new card is created where it points.
    const std::string pendente = cartella_ / "pendente.vd4";
    ASSERT_EQ(::symlink("creata.vd4", pendente.c_str()), 0);
    ScriviScheda(pendente, Scheda{});
    EXPECT_TRUE(S_ISLNK(modoDi(pendente)));
    EXPECT_EQ(test::LeggiFile(cartella_ / "creata.vd4"), SerializzaScheda(Scheda{}));
}

TEST_F(Salvataggio, LinkLoopIsAnError)
{
    const std::string a = cartella_ / "a.vd4";
    ASSERT_EQ(::symlink("b.vd4", a.c_str()), 0);
    ASSERT_EQ(::symlink("a.vd4", (cartella_ / "b.vd4").c_str()), 0);
    try {
        ScriviScheda(a, schedaNuova());
        ADD_FAILURE() << "no error";
    } catch (const ErroreIO& e) {
        EXPECT_EQ(e.codice(), ELOOP);
    }
}

// Always offers the same name first, so that a planted link sits exactly where the save
// would create its temporary file.
class NomiPrevedibili : public OperazioniPosix
{
public:
    std::string suffissoCasuale() override { return chiamate_++ == 0 ? "PIANTA" : "LIBERO"; }
    int chiamate_ = 0;
};

TEST_F(Salvataggio, PlantedSymlinkAtTemporaryNameIsNotFollowed)
{
    const std::string vittima = cartella_ / "vittima";
    const std::string piantato = cartella_ / ".scheda.vd4.vendrisa-PIANTA.tmp";
    ASSERT_EQ(::symlink(vittima.c_str(), piantato.c_str()), 0);
    NomiPrevedibili op;
    SalvaFileSicuro(op, scheda_, "nuovo");
    EXPECT_EQ(op.chiamate_, 2);
    EXPECT_EQ(test::LeggiFile(scheda_), "nuovo");
    EXPECT_TRUE(S_ISLNK(modoDi(piantato)));
    EXPECT_NE(::access(vittima.c_str(), F_OK), 0) << "the planted link was followed";
}

TEST_F(Salvataggio, OntoAFolderOrIntoAMissingFolder)
{
    ASSERT_EQ(::mkdir((cartella_ / "cartella").c_str(), 0755), 0);
    struct Caso {
        std::string nome;
        int codice;
    };
    for (const Caso& c :
         {Caso{cartella_ / "cartella", 5}, Caso{cartella_ / "manca/x.vd4", 2}, Caso{"", 2}}) {
        try {
            ScriviScheda(c.nome, schedaNuova());
            ADD_FAILURE() << c.nome;
        } catch (const ErroreIO& e) {
            EXPECT_EQ(e.codice(), c.codice) << c.nome;
        }
    }
    soloFileAttesi({"scheda.vd4", "cartella"});
}

// A read-only folder: a new card cannot be created there, but a writable card in it is
// written in place (the replacement would need the folder). As root the bits of a folder do
// not count; the table of hostile targets runs this case as another user.
TEST_F(Salvataggio, RealReadOnlyFolder)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root ignores the folder's permissions";
    ASSERT_EQ(::chmod(cartella_.percorso().c_str(), 0555), 0);
    try {
        ScriviScheda(cartella_ / "nuova.vd4", schedaNuova());
        ADD_FAILURE() << "created a card in a read-only folder";
    } catch (const ErroreIO& e) {
        EXPECT_EQ(e.codice(), 5);
        EXPECT_STREQ(e.what(), "File access denied");
    }
    EXPECT_NO_THROW(ScriviScheda(scheda_, schedaNuova()));
    ::chmod(cartella_.percorso().c_str(), 0755);
    EXPECT_EQ(test::LeggiFile(scheda_), SerializzaScheda(schedaNuova()));
    EXPECT_TRUE(copieInCache().empty());
    soloFileAttesi();
}

struct CasoGuasto {
    const char* operazione;
    int errnoGuasto;
    int codice;
    const char* messaggio;
};

TEST_F(Salvataggio, InjectedFailuresLeaveOldCard)
{
    const std::vector<CasoGuasto> casi = {
        {"apri", EACCES, 5, "File access denied"}, // read-only folder
        // read-only file system
        {"apri", EROFS, 5, "File access denied: il file system \xC3\xA8 di sola lettura"},
        {"scrivi", ENOSPC, 101, "Disk full"},      // full disk
        {"sincronizza", EDQUOT, 101, "Disk full"}, // quota hit on flush
        {"chiudi", EIO, 29, "I/O error 29: errore di input/output"},
        {"rinomina", EACCES, 5, "File access denied"},
    };
    for (const auto& c : casi) {
        OperazioniConGuasto op;
        op.preparaPerNome(c.operazione, c.errnoGuasto);
        SostituzioneOperazioni sostituzione(op);
        try {
            ScriviScheda(scheda_, schedaNuova());
            ADD_FAILURE() << c.operazione << ": no error";
        } catch (const ErroreIO& e) {
            EXPECT_EQ(e.codice(), c.codice) << c.operazione;
            EXPECT_STREQ(e.what(), c.messaggio) << c.operazione;
        }
        EXPECT_TRUE(op.guastoAvvenuto()) << c.operazione;
        EXPECT_EQ(test::LeggiFile(scheda_), vecchia_) << c.operazione;
        soloFileAttesi();
    }
}

// Fail the Nth file operation of a save over an existing card, N = 1, 2, ... until a save
// succeeds: every failure leaves the old card as it was, no temporary file behind and no
// copy in the cache. Over a card with a second hard link the save writes in place; a folder
// that refuses access sends the atomic save there too, where it then succeeds.
TEST_F(Salvataggio, AnomalyLoop)
{
    struct Caso {
        bool collegamento; // a second hard link: the in-place path
        int errnoGuasto;
        int codice;
        const char* messaggio;
        std::set<std::string> passi; // every one of them failed once
    };
    const std::set<std::string> atomico = {
        "statoLink",   "stato",      "accesso",         "apri",    "blocca", "statoFd", "scrivi",
        "sincronizza", "cambiaModo", "elencaAttributi", "duplica", "chiudi", "rinomina"};
    const std::set<std::string> sulPosto = {
        "statoLink",   "stato",     "accesso", "creaCartella", "elencaCartella",
        "apri",        "statoFd",   "blocca",  "leggi",        "scrivi",
        "sincronizza", "posiziona", "tronca",  "chiudi",       "rinomina"};
    const std::vector<Caso> casi = {
        {false, EIO, 29, "I/O error 29: errore di input/output", atomico},
        {false, ENOSPC, 101, "Disk full", atomico},
        {false, EACCES, 5, "File access denied", {"statoLink", "stato", "accesso"}},
        {true, EIO, 29, "I/O error 29: errore di input/output", sulPosto},
        {true, ENOSPC, 101, "Disk full", sulPosto},
    };
    const std::string nuova = SerializzaScheda(schedaNuova());
    const std::string altroNome = cartella_ / "altro.vd4";
    const int descrittori = descrittoriAperti();
    for (const auto& c : casi) {
        SCOPED_TRACE(std::string(c.collegamento ? "in place, " : "atomic, ") + c.messaggio);
        std::set<std::string> attesi = {"scheda.vd4"};
        if (c.collegamento) {
            test::ScriviFile(scheda_, vecchia_);
            ASSERT_EQ(::link(scheda_.c_str(), altroNome.c_str()), 0);
            attesi.insert("altro.vd4");
        }
        std::set<std::string> guaste;
        bool riuscito = false;
        int n = 1;
        for (; n < 200 && !riuscito; ++n) {
            test::ScriviFile(scheda_, vecchia_); // through the open file: links stay
            OperazioniConGuasto op(n, c.errnoGuasto);
            SostituzioneOperazioni sostituzione(op);
            try {
                ScriviScheda(scheda_, schedaNuova());
                riuscito = true;
            } catch (const ErroreIO& e) {
                ASSERT_TRUE(op.guastoAvvenuto()) << "N=" << n;
                guaste.insert(op.operazioneGuasta());
                EXPECT_EQ(e.codice(), c.codice) << "N=" << n << " " << op.operazioneGuasta();
                // A step of the copy in the cache says so, and names its folder.
                const std::string copia = "Copia di sicurezza non scritta in " +
                                          cartellaCache_ / "cache/vendrisa: " + c.messaggio +
                                          "; la scheda non \xC3\xA8 stata toccata";
                EXPECT_TRUE(e.what() == std::string(c.messaggio) || e.what() == copia)
                    << "N=" << n << " " << e.what();
                EXPECT_EQ(test::LeggiFile(scheda_), vecchia_)
                    << "N=" << n << " " << op.operazioneGuasta();
                EXPECT_TRUE(copieInCache().empty()) << "N=" << n << " " << op.operazioneGuasta();
            }
            soloFileAttesi(attesi);
        }
        ASSERT_TRUE(riuscito);
        EXPECT_EQ(test::LeggiFile(scheda_), nuova);
        // Removing the copy after success is best effort; a copy left then is dropped by the
        // next look, since the card holds what that save wrote.
        EXPECT_EQ(RecuperaCopiaRimasta(OperazioniCorrenti(), scheda_), "");
        EXPECT_TRUE(copieInCache().empty());
        EXPECT_EQ(test::LeggiFile(scheda_), nuova);
        if (c.collegamento) {
            EXPECT_EQ(test::LeggiFile(altroNome), nuova);
            ::unlink(altroNome.c_str());
        }
        EXPECT_EQ(guaste, c.passi);
    }
    EXPECT_EQ(descrittoriAperti(), descrittori) << "a failed save leaked a descriptor";
}

// The next Open, Copy from or Save of a card whose in-place save died finds the copy,
// restores the old card (the torn one does not verify) and says so; the copy is gone.
TEST_F(Salvataggio, InPlaceSaveKilledHalfWayIsRestoredNextTime)
{
    const std::string altro = cartella_ / "altro.vd4";
    ASSERT_EQ(::link(scheda_.c_str(), altro.c_str()), 0);
    for (int prossimo = 0; prossimo < 3; ++prossimo) {
        SCOPED_TRACE(prossimo);
        test::ScriviFile(scheda_, vecchia_);
        {
            MorteAMeta op(scheda_);
            SostituzioneOperazioni sostituzione(op);
            EXPECT_THROW(ScriviScheda(scheda_, schedaNuova()), MorteAMeta::Morto);
            ASSERT_FALSE(op.vivo);
        }
        ASSERT_NE(test::LeggiFile(scheda_), vecchia_) << "not torn";
        ASSERT_EQ(copieInCache().size(), 1u);

        std::string avviso;
        if (prossimo == 0) {
            const RisultatoLettura r = LeggiScheda(altro);
            EXPECT_TRUE(r.ok());
            EXPECT_EQ(r.scheda, LeggiSchedaDa(vecchia_).scheda);
            avviso = r.avviso;
        } else if (prossimo == 1) {
            EXPECT_EQ(LeggiDatiScuola(scheda_, &avviso).valori[0], "SM");
        } else {
            avviso = ScriviScheda(scheda_, schedaNuova());
        }
        EXPECT_EQ(avviso, AvvisoRipristino);
        EXPECT_EQ(avviso, "Un salvataggio di questo file era stato interrotto a met\xC3\xA0: "
                          "\xC3\xA8 stato ripristinato il contenuto di prima dalla copia di "
                          "sicurezza");
        EXPECT_TRUE(copieInCache().empty());
        EXPECT_EQ(test::LeggiFile(scheda_),
                  prossimo == 2 ? SerializzaScheda(schedaNuova()) : vecchia_);
        EXPECT_EQ(test::LeggiFile(altro), test::LeggiFile(scheda_));
        // Once restored, nothing more to say.
        EXPECT_EQ(LeggiScheda(scheda_).avviso, "");
    }
    soloFileAttesi({"scheda.vd4", "altro.vd4"});
}

// A copy is put back only through the name it was made for or a hard link of it. Once that
// name leads to another file, the copy cannot tell its own file from one that got the same
// inode number later, so nothing is written: here the torn card moved to a new name alone.
TEST_F(Salvataggio, CopyOfAnotherFileIsNotRestored)
{
    const std::string altro = cartella_ / "altro.vd4";
    ASSERT_EQ(::link(scheda_.c_str(), altro.c_str()), 0);
    {
        MorteAMeta op(scheda_);
        SostituzioneOperazioni sostituzione(op);
        EXPECT_THROW(ScriviScheda(scheda_, schedaNuova()), MorteAMeta::Morto);
    }
    ASSERT_EQ(copieInCache().size(), 1u);
    const std::string nuovoNome = cartella_ / "spostata.vd4";
    ASSERT_EQ(::rename(altro.c_str(), nuovoNome.c_str()), 0);
    ASSERT_EQ(::unlink(scheda_.c_str()), 0);
    test::ScriviFile(scheda_, "un altro file");
    const std::string strappata = test::LeggiFile(nuovoNome);
    EXPECT_EQ(LeggiScheda(nuovoNome).avviso, "");
    EXPECT_EQ(test::LeggiFile(nuovoNome), strappata);
    EXPECT_EQ(test::LeggiFile(scheda_), "un altro file");
}

// EINTR from rename, fchmod or fchown is retried; from close() it is no failure (the
// descriptor is gone on Linux, and the data were flushed before): the save succeeds.
TEST_F(Salvataggio, InterruptedCallsAreNoFailure)
{
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(scheda_.c_str(), 0, 65534), 0); // so that fchown is called
    }
    for (const char* operazione : {"rinomina", "cambiaModo", "cambiaProprietario", "chiudi"}) {
        if (std::string(operazione) == "cambiaProprietario" && ::geteuid() != 0)
            continue;
        test::ScriviFile(scheda_, vecchia_);
        OperazioniConGuasto op;
        op.preparaPerNome(operazione, EINTR);
        SostituzioneOperazioni sostituzione(op);
        EXPECT_NO_THROW(ScriviScheda(scheda_, schedaNuova())) << operazione;
        EXPECT_TRUE(op.guastoAvvenuto()) << operazione;
        EXPECT_EQ(test::LeggiFile(scheda_), SerializzaScheda(schedaNuova())) << operazione;
        soloFileAttesi();
    }
    OperazioniConGuasto op;
    op.preparaPerNome("chiudi", EINTR);
    SostituzioneOperazioni sostituzione(op);
    EXPECT_TRUE(LeggiScheda(scheda_).ok());
    EXPECT_TRUE(op.guastoAvvenuto());
}

// Giving the replacement the old file's group can fail: the save then fails before the old
// card is replaced, instead of reporting success with the saver's group on the card.
TEST_F(Salvataggio, FailedChownIsReportedAndReplacesNothing)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a card a group it is not in";
    ASSERT_EQ(::chown(scheda_.c_str(), 0, 65534), 0);
    OperazioniConGuasto op;
    op.preparaPerNome("cambiaProprietario", EPERM);
    SostituzioneOperazioni sostituzione(op);
    try {
        ScriviScheda(scheda_, schedaNuova());
        ADD_FAILURE() << "reported success";
    } catch (const ErroreIO& e) {
        EXPECT_EQ(e.codice(), 5);
        EXPECT_STREQ(e.what(), "File access denied");
    }
    EXPECT_TRUE(op.guastoAvvenuto());
    EXPECT_EQ(test::LeggiFile(scheda_), vecchia_);
    struct stat st = {};
    ASSERT_EQ(::stat(scheda_.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, 65534u);
    soloFileAttesi();
}

// Temporary files of killed saves of this card are removed by its next save; a live save's
// (locked) one, another card's, a link and a name of another shape are left alone.
TEST_F(Salvataggio, StaleTemporariesOfThisCardAreRemoved)
{
    const std::string rimasto = cartella_ / ".scheda.vd4.vendrisa-Ab3xYz.tmp";
    const std::string vivo = cartella_ / ".scheda.vd4.vendrisa-Vivo01.tmp";
    const std::string altraScheda = cartella_ / ".altra.vd4.vendrisa-Ab3xYz.tmp";
    const std::string link = cartella_ / ".scheda.vd4.vendrisa-Link01.tmp";
    const std::string forma = cartella_ / ".scheda.vd4.vendrisa-Lungo0123.tmp";
    for (const auto& p : {rimasto, vivo, altraScheda, forma})
        test::ScriviFile(p, "mezza scheda");
    ASSERT_EQ(::symlink("scheda.vd4", link.c_str()), 0);
    // A live save holds the lock on its own temporary file.
    const int fd = ::open(vivo.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);

    ScriviScheda(scheda_, schedaNuova());
    ::close(fd);
    EXPECT_EQ(test::LeggiFile(scheda_), SerializzaScheda(schedaNuova()));
    soloFileAttesi({"scheda.vd4", ".scheda.vd4.vendrisa-Vivo01.tmp",
                    ".altra.vd4.vendrisa-Ab3xYz.tmp", ".scheda.vd4.vendrisa-Link01.tmp",
                    ".scheda.vd4.vendrisa-Lungo0123.tmp"});
    // Once its save has ended, the next save removes it too.
    ScriviScheda(scheda_, schedaNuova());
    soloFileAttesi({"scheda.vd4", ".altra.vd4.vendrisa-Ab3xYz.tmp",
                    ".scheda.vd4.vendrisa-Link01.tmp", ".scheda.vd4.vendrisa-Lungo0123.tmp"});
}

// The in-place road needs its copy first: when the copy's folder cannot be had, the message
// names that folder and its cause, not the card; a home that does not exist sends the copy
// to a private folder elsewhere, and the save goes through.
TEST_F(Salvataggio, InPlaceCopyFolderUnusableOrNoHome)
{
    const std::string altro = cartella_ / "altro.vd4";
    ASSERT_EQ(::link(scheda_.c_str(), altro.c_str()), 0);
    const std::string cache = cartellaCache_ / "cache";
    // A file where the cache folder should be.
    test::ScriviFile(cache, "non una cartella");
    try {
        ScriviScheda(scheda_, schedaNuova());
        ADD_FAILURE() << "saved without its copy";
    } catch (const ErroreIO& e) {
        EXPECT_EQ(std::string(e.what()), "Copia di sicurezza non scritta in " + cache +
                                             "/vendrisa: File not found; la scheda non "
                                             "\xC3\xA8 stata toccata");
    }
    EXPECT_EQ(test::LeggiFile(scheda_), vecchia_);
    ::unlink(cache.c_str());

    // No cache variable, and a home that does not exist: the session's runtime folder.
    test::CartellaTemporanea sessione;
    ::chmod(sessione.percorso().c_str(), 0700);
    const char* vecchiaCasa = std::getenv("HOME");
    const std::string casa = vecchiaCasa ? vecchiaCasa : "";
    const char* vecchiaSessione = std::getenv("XDG_RUNTIME_DIR");
    const std::string sess = vecchiaSessione ? vecchiaSessione : "";
    const char* vecchiaCache = std::getenv("XDG_CACHE_HOME");
    const std::string xdg = vecchiaCache ? vecchiaCache : "";
    ::unsetenv("XDG_CACHE_HOME");
    ::setenv("HOME", (cartella_ / "nessuna-casa").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", sessione.percorso().c_str(), 1);
    EXPECT_EQ(CartellaCopie(), sessione / "vendrisa-copie");
    EXPECT_NO_THROW(ScriviScheda(scheda_, schedaNuova()));
    EXPECT_EQ(test::LeggiFile(altro), SerializzaScheda(schedaNuova()));
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(CartellaCopie(), "/tmp/vendrisa-copie-" + std::to_string(::geteuid()));
    const auto ripristina = [](const char* nome, bool presente, const std::string& v) {
        if (presente)
            ::setenv(nome, v.c_str(), 1);
        else
            ::unsetenv(nome);
    };
    ripristina("HOME", vecchiaCasa != nullptr, casa);
    ripristina("XDG_RUNTIME_DIR", vecchiaSessione != nullptr, sess);
    ripristina("XDG_CACHE_HOME", vecchiaCache != nullptr, xdg);
    ::unlink(altro.c_str());
}

// Written by pieces, the file is the pieces joined; unconfirmed, nothing of the target changes
// and no temporary stays; a refused target is refused before a byte is written.
TEST_F(Salvataggio, WritingByPieces)
{
    {
        ScritturaSicura w(scheda_);
        w.Scrivi("prima ");
        w.Scrivi("");
        w.Scrivi("seconda");
        EXPECT_EQ(test::LeggiFile(scheda_), vecchia_) << "changed before Conferma";
        EXPECT_EQ(w.Conferma(), "");
        EXPECT_THROW(w.Scrivi("x"), std::logic_error);
    }
    EXPECT_EQ(test::LeggiFile(scheda_), "prima seconda");
    soloFileAttesi();
    {
        ScritturaSicura w(scheda_);
        w.Scrivi("abbandonata");
    }
    EXPECT_EQ(test::LeggiFile(scheda_), "prima seconda");
    soloFileAttesi();
    // The in-place road (a second link) keeps the pieces in memory until Conferma.
    const std::string altro = cartella_ / "altro.vd4";
    ASSERT_EQ(::link(scheda_.c_str(), altro.c_str()), 0);
    {
        ScritturaSicura w(scheda_);
        w.Scrivi("sul ");
        w.Scrivi("posto");
        EXPECT_EQ(test::LeggiFile(scheda_), "prima seconda");
        w.Conferma();
    }
    EXPECT_EQ(test::LeggiFile(altro), "sul posto");
    ::unlink(altro.c_str());
    // Nobody may write it: refused, for root too.
    ASSERT_EQ(::chmod(scheda_.c_str(), 0444), 0);
    try {
        ScritturaSicura w(scheda_);
        ADD_FAILURE() << "a read-only target was accepted";
    } catch (const ErroreIO& e) {
        EXPECT_STREQ(e.what(), "File access denied");
    }
    ::chmod(scheda_.c_str(), 0644);
    soloFileAttesi();
}

// A batch: new names and a replaced one, each old or new whatever step fails, nothing of ours
// left behind, and every failure said, by Aggiungi or by its outcome.
TEST_F(Salvataggio, BatchAnomalyLoop)
{
    const std::string nuova = SerializzaScheda(schedaNuova());
    const std::vector<std::string> nomi = {"uno.vd4", "scheda.vd4", "due.vd4"};
    bool riuscito = false;
    std::set<std::string> guaste;
    for (int n = 1; n < 300 && !riuscito; ++n) {
        test::ScriviFile(scheda_, vecchia_);
        for (const char* v : {"uno.vd4", "due.vd4"})
            ::unlink((cartella_ / v).c_str());
        OperazioniConGuasto op(n, EIO);
        int fallite = 0;
        try {
            LottoDiScritture lotto(op, cartella_.percorso(), ".vendrisa-");
            for (const std::string& nome : nomi) {
                try {
                    lotto.Aggiungi(nome, nuova, true);
                } catch (const ErroreIO& e) {
                    ++fallite;
                    EXPECT_EQ(e.codice(), 29) << "N=" << n;
                }
            }
            for (const std::exception_ptr& e : lotto.Conferma()) {
                if (e)
                    ++fallite;
            }
        } catch (const ErroreIO&) {
            ++fallite; // the batch's own look at the folder
        }
        if (op.guastoAvvenuto())
            guaste.insert(op.operazioneGuasta());
        riuscito = !op.guastoAvvenuto();
        // Failures once the content is in place (closing a descriptor, flushing the folder
        // after the renames) are not the save's: only a file left unwritten must be said.
        int nonScritte = 0;
        for (const std::string& nome : nomi) {
            const std::string p = cartella_ / nome;
            if (::access(p.c_str(), F_OK) != 0) {
                EXPECT_NE(nome, "scheda.vd4") << "N=" << n;
                ++nonScritte;
                continue;
            }
            const std::string c = test::LeggiFile(p);
            EXPECT_TRUE(c == nuova || (nome == "scheda.vd4" && c == vecchia_))
                << "N=" << n << " " << op.operazioneGuasta() << ": " << nome << " torn";
            nonScritte += c != nuova;
        }
        EXPECT_LE(nonScritte, fallite) << "N=" << n << " " << op.operazioneGuasta() << " not said";
        for (const std::string& v : cartella_.voci())
            EXPECT_TRUE(v == "uno.vd4" || v == "due.vd4" || v == "scheda.vd4")
                << "N=" << n << " " << op.operazioneGuasta() << " left " << v;
    }
    ASSERT_TRUE(riuscito);
    for (const std::string& nome : nomi)
        EXPECT_EQ(test::LeggiFile(cartella_ / nome), nuova);
    for (const char* passo :
         {"apri", "scrivi", "sincronizzaFileSystem", "rinomina", "rinominaSeLibero", "blocca"})
        EXPECT_TRUE(guaste.count(passo)) << passo << " never failed";
}

// The batch leaves the names of others alone: a name taken before Conferma is refused, and
// only the unlocked temporaries with its mark go.
TEST_F(Salvataggio, BatchKeepsWhatIsNotItsOwn)
{
    const std::string morto = cartella_ / ".x.vd4.vd4-make-Ab3xYz.tmp";
    const std::string vivo = cartella_ / ".y.vd4.vd4-make-Vivo01.tmp";
    const std::string altraMarca = cartella_ / ".z.vd4.vendrisa-Ab3xYz.tmp";
    for (const auto& p : {morto, vivo, altraMarca})
        test::ScriviFile(p, "mezza scheda");
    const int fd = ::open(vivo.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    {
        LottoDiScritture lotto(cartella_.percorso(), ".vd4-make-");
        EXPECT_TRUE(lotto.Aggiungi("nuova.vd4", "n", false));
        EXPECT_TRUE(lotto.Aggiungi("presa.vd4", "mia?", false));
        test::ScriviFile(cartella_ / "presa.vd4", "di un altro");
        try {
            lotto.Aggiungi("scheda.vd4", "x", false);
            ADD_FAILURE() << "an existing name was taken without sostituisci";
        } catch (const ErroreIO& e) {
            EXPECT_EQ(e.codice(), ErroreIO::codiceDaErrno(EEXIST));
        }
        const auto esiti = lotto.Conferma();
        ASSERT_EQ(esiti.size(), 2u);
        EXPECT_FALSE(esiti[0]);
        ASSERT_TRUE(esiti[1]);
        try {
            std::rethrow_exception(esiti[1]);
        } catch (const ErroreIO& e) {
            EXPECT_EQ(e.codice(), ErroreIO::codiceDaErrno(EEXIST));
        }
    }
    ::close(fd);
    EXPECT_EQ(test::LeggiFile(cartella_ / "presa.vd4"), "di un altro");
    EXPECT_EQ(test::LeggiFile(cartella_ / "nuova.vd4"), "n");
    EXPECT_EQ(test::LeggiFile(scheda_), vecchia_);
    soloFileAttesi({"scheda.vd4", "nuova.vd4", "presa.vd4", ".y.vd4.vd4-make-Vivo01.tmp",
                    ".z.vd4.vendrisa-Ab3xYz.tmp"});
}

// The readers refuse a file over LimiteFile, so the writer refuses a card that would make
// one, before touching the disk.
TEST_F(Salvataggio, CardOverTheLimitIsRefused)
{
    Scheda s = schedaNuova();
    s.righe(Campo::MCommenti) = {std::string(LimiteFile - DimensioneScheda(s) + 1, 'x')};
    ASSERT_EQ(DimensioneScheda(s), LimiteFile + 1 + 2);
    try {
        ScriviScheda(scheda_, s);
        ADD_FAILURE() << "saved";
    } catch (const ErroreIO& e) {
        EXPECT_EQ(e.codice(), 0);
        EXPECT_STREQ(e.what(), "La scheda \xC3\xA8 troppo grande: il file supererebbe il "
                               "limite di 256 MB");
    }
    EXPECT_EQ(test::LeggiFile(scheda_), vecchia_);
    soloFileAttesi();
    EXPECT_EQ(LimiteFile, size_t{256} << 20);
}

// Operations that run out of memory half-way (a std::bad_alloc from inside the file layer).
class SenzaMemoria : public OperazioniPosix
{
public:
    explicit SenzaMemoria(std::string operazione) : operazione_(std::move(operazione)) {}
    int leggi(int fd, char* buf, size_t n, size_t& letti) override
    {
        if (operazione_ == "leggi")
            throw std::bad_alloc();
        return OperazioniPosix::leggi(fd, buf, n, letti);
    }
    int scrivi(int fd, const char* buf, size_t n, size_t& scritti) override
    {
        if (operazione_ == "scrivi")
            throw std::bad_alloc();
        return OperazioniPosix::scrivi(fd, buf, n, scritti);
    }

private:
    std::string operazione_;
};

// Running out of memory is an input/output error of code 12 (so vd4 exits with 2), with no
// descriptor and no temporary file left behind.
TEST_F(Salvataggio, OutOfMemoryIsAnError)
{
    const int descrittori = descrittoriAperti();
    for (const char* operazione : {"leggi", "scrivi"}) {
        SenzaMemoria op(operazione);
        SostituzioneOperazioni sostituzione(op);
        try {
            if (std::string(operazione) == "leggi")
                LeggiScheda(scheda_);
            else
                ScriviScheda(scheda_, schedaNuova());
            ADD_FAILURE() << operazione;
        } catch (const ErroreIO& e) {
            EXPECT_EQ(e.codice(), ENOMEM) << operazione;
            EXPECT_STREQ(e.what(), "I/O error 12: impossibile allocare memoria");
        }
        EXPECT_EQ(test::LeggiFile(scheda_), vecchia_);
        soloFileAttesi();
    }
    EXPECT_EQ(descrittoriAperti(), descrittori);
}

TEST(LetturaFile, InputOutputFailures)
{
    test::CartellaTemporanea cartella;
    ASSERT_EQ(::mkdir((cartella / "cartella").c_str(), 0755), 0);
    struct Caso {
        std::string nome;
        int codice;
        const char* messaggio;
    };
    const std::vector<Caso> casi = {
        {cartella / "manca.vd4", 2, "File not found"},
        {cartella / "manca/x.vd4", 2, "File not found"},
        {"", 2, "File not found"},
        {cartella / "cartella", 5, "File access denied: \xC3\xA8 una cartella"},
        {cartella / std::string(300, 'n'), 3, "Invalid filename"},
    };
    for (const auto& c : casi) {
        for (int lettore = 0; lettore < 2; ++lettore) {
            try {
                if (lettore == 0)
                    LeggiScheda(c.nome);
                else
                    LeggiDatiScuola(c.nome);
                ADD_FAILURE() << c.nome;
            } catch (const ErroreIO& e) {
                EXPECT_EQ(e.codice(), c.codice) << c.nome;
                EXPECT_STREQ(e.what(), c.messaggio) << c.nome;
            }
        }
    }
}

TEST(LetturaFile, ReadsFileFormsAndInjectedReadFailure)
{
    test::CartellaTemporanea cartella;
    const std::string nome = cartella / "esempio.vd4";
    test::ScriviFile(nome, test::fixture("esempio.vd4"));
    const auto r = LeggiScheda(nome);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.scheda, LeggiSchedaDa(test::fixture("esempio.vd4")).scheda);
    EXPECT_EQ(LeggiDatiScuola(nome).valori[0], "SM");
    EXPECT_FALSE(LeggiScheda(std::string(VENDRISA_CARD_DATA) + "/solo_lf.vd4").ok());

    const int descrittori = descrittoriAperti();
    for (const char* operazione : {"apri", "statoFd", "leggi", "chiudi"}) {
        OperazioniConGuasto op;
        op.preparaPerNome(operazione, EIO);
        SostituzioneOperazioni sostituzione(op);
        try {
            LeggiScheda(nome);
            ADD_FAILURE() << operazione;
        } catch (const ErroreIO& e) {
            EXPECT_EQ(e.codice(), 29) << operazione;
        }
    }
    EXPECT_EQ(descrittoriAperti(), descrittori);
}

TEST(ErroreIOCodici, ErrnoMappingAndMessages)
{
    struct Caso {
        int errnoValore;
        int codice;
        const char* messaggio;
    };
    const std::vector<Caso> casi = {
        {ENOENT, 2, "File not found"},
        {ENOTDIR, 2, "File not found"},
        {ENAMETOOLONG, 3, "Invalid filename"},
        {EILSEQ, 3, "Invalid filename"},
        {EMFILE, 4, "Too many open files"},
        {ENFILE, 4, "Too many open files"},
        {EACCES, 5, "File access denied"},
        {EPERM, 5, "File access denied"},
        {EROFS, 5, "File access denied: il file system \xC3\xA8 di sola lettura"},
        {EISDIR, 5, "File access denied: \xC3\xA8 una cartella"},
        {ENOSPC, 101, "Disk full"},
        {EDQUOT, 101, "Disk full"},
        {EFBIG, 101, "Disk full"},
        {EIO, 29, "I/O error 29: errore di input/output"},
        {ELOOP, ELOOP, "I/O error 40: troppi livelli di collegamenti simbolici"},
        {EINTR, 1004, "I/O error 1004: chiamata di sistema interrotta"},
        {ENETUNREACH, 1101, "I/O error 1101: la rete non \xC3\xA8 raggiungibile"},
        {EISCONN, 1106, "I/O error 1106: il socket di destinazione \xC3\xA8 gi\xC3\xA0 connesso"},
        {ENETDOWN, 1100, "I/O error 1100: la rete non \xC3\xA8 attiva"},
        // The explanation is the errno's, not that of the code it shares a number with.
        {ESPIPE, 1029, "I/O error 1029: posizionamento non valido"},
        {ENOMEM, ENOMEM, "I/O error 12: impossibile allocare memoria"},
        {EBUSY, EBUSY, "I/O error 16: dispositivo o risorsa occupata"},
        {ENXIO, ENXIO, "I/O error 6: dispositivo o indirizzo inesistente"},
    };
    for (const auto& c : casi) {
        const ErroreIO e = ErroreIO::daErrno(c.errnoValore);
        EXPECT_EQ(e.codice(), c.codice) << c.errnoValore;
        EXPECT_STREQ(e.what(), c.messaggio) << c.errnoValore;
    }
    EXPECT_EQ(ErroreIO::messaggioPerCodice(100), "Read beyond end of file");
    EXPECT_EQ(ErroreIO::messaggioPerCodice(106), "Invalid numeric input");
    EXPECT_EQ(ErroreIO::messaggioPerCodice(0), "I/O error 0");
    // A code with no errno behind it that has an explanation keeps the bare text.
    EXPECT_EQ(ErroreIO::messaggioPerCodice(999), "I/O error 999");
}

} // namespace
} // namespace vendrisa
