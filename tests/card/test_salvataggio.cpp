// Saving never destroys the card on disk; reading reports input/output failures by code.

#include "aiuto_test.h"
#include "card/file_sicuro.h"
#include "card/formato.h"
#include "card/operazioni_guaste.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>

namespace vendrisa
{
namespace
{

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
    struct stat st {
    };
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
        vecchia_ = test::fixture("esempio.vd4");
        scheda_ = cartella_ / "scheda.vd4";
        test::ScriviFile(scheda_, vecchia_);
    }

    // Nothing in the folder but what the test put there.
    void soloFileAttesi(std::set<std::string> attesi = {"scheda.vd4"})
    {
        EXPECT_EQ(cartella_.voci(), attesi);
    }

    test::CartellaTemporanea cartella_;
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
    struct stat st {
    };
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
    const std::string piantato = cartella_ / ".scheda.vd4.PIANTA.tmp";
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

TEST_F(Salvataggio, RealReadOnlyFolder)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root ignores permissions; the injected EACCES case covers this";
    ASSERT_EQ(::chmod(cartella_.percorso().c_str(), 0555), 0);
    try {
        ScriviScheda(scheda_, schedaNuova());
        ADD_FAILURE() << "saved into a read-only folder";
    } catch (const ErroreIO& e) {
        EXPECT_EQ(e.codice(), 5);
        EXPECT_STREQ(e.what(), "File access denied");
    }
    ::chmod(cartella_.percorso().c_str(), 0755);
    EXPECT_EQ(test::LeggiFile(scheda_), vecchia_);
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
        {"apri", EROFS, 5, "File access denied"},  // read-only file system
        {"scrivi", ENOSPC, 101, "Disk full"},      // full disk
        {"sincronizza", EDQUOT, 101, "Disk full"}, // quota hit on flush
        {"chiudi", EIO, 29, "I/O error 29"},       {"rinomina", EACCES, 5, "File access denied"},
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
// succeeds: every failure leaves the old card as it was and no temporary file behind.
TEST_F(Salvataggio, AnomalyLoop)
{
    const std::vector<CasoGuasto> casi = {
        {"", EIO, 29, "I/O error 29"},
        {"", ENOSPC, 101, "Disk full"},
        {"", EACCES, 5, "File access denied"},
    };
    const std::string nuova = SerializzaScheda(schedaNuova());
    const int descrittori = descrittoriAperti();
    for (const auto& c : casi) {
        std::set<std::string> guaste;
        bool riuscito = false;
        int n = 1;
        for (; n < 100 && !riuscito; ++n) {
            test::ScriviFile(scheda_, vecchia_);
            OperazioniConGuasto op(n, c.errnoGuasto);
            SostituzioneOperazioni sostituzione(op);
            try {
                ScriviScheda(scheda_, schedaNuova());
                riuscito = true;
            } catch (const ErroreIO& e) {
                ASSERT_TRUE(op.guastoAvvenuto()) << "N=" << n;
                guaste.insert(op.operazioneGuasta());
                EXPECT_EQ(e.codice(), c.codice) << "N=" << n << " " << op.operazioneGuasta();
                EXPECT_STREQ(e.what(), c.messaggio) << "N=" << n;
                EXPECT_EQ(test::LeggiFile(scheda_), vecchia_)
                    << "N=" << n << " " << op.operazioneGuasta();
            }
            soloFileAttesi();
        }
        ASSERT_TRUE(riuscito);
        EXPECT_EQ(test::LeggiFile(scheda_), nuova);
        // Every step of the save was made to fail once.
        EXPECT_EQ(guaste,
                  (std::set<std::string>{"statoLink", "stato", "apri", "scrivi", "sincronizza",
                                         "cambiaModo", "chiudi", "rinomina"}));
    }
    EXPECT_EQ(descrittoriAperti(), descrittori) << "a failed save leaked a descriptor";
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
        {cartella / "cartella", 5, "File access denied"},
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
        {EROFS, 5, "File access denied"},
        {EISDIR, 5, "File access denied"},
        {ENOSPC, 101, "Disk full"},
        {EDQUOT, 101, "Disk full"},
        {EFBIG, 101, "Disk full"},
        {EIO, 29, "I/O error 29"},
        {ELOOP, ELOOP, "I/O error 40"},
        {EINTR, 1004, "I/O error 1004"},
        {ENETUNREACH, 1101, "I/O error 1101"},
        {EISCONN, 1106, "I/O error 1106"},
        {ENETDOWN, 1100, "I/O error 1100"},
    };
    for (const auto& c : casi) {
        const ErroreIO e = ErroreIO::daErrno(c.errnoValore);
        EXPECT_EQ(e.codice(), c.codice) << c.errnoValore;
        EXPECT_STREQ(e.what(), c.messaggio) << c.errnoValore;
    }
    EXPECT_EQ(ErroreIO::messaggioPerCodice(100), "Read beyond end of file");
    EXPECT_EQ(ErroreIO::messaggioPerCodice(106), "Invalid numeric input");
    EXPECT_EQ(ErroreIO::messaggioPerCodice(0), "I/O error 0");
}

} // namespace
} // namespace vendrisa
