// The save's guarantees on Windows, with the failing operations of the POSIX suite over the
// Windows ones: every failure leaves the old card as it was and nothing behind, and an
// in-place save killed half-way is put back the next time the card is looked at.

#include "aiuto_test.h"
#include "card/file_sicuro.h"
#include "card/formato.h"
#include "largo.h"
#include "operazioni_guaste.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fcntl.h>

#include <cerrno>
#include <memory>
#include <set>

namespace vendrisa
{
namespace
{

using test::Largo;
using test::MorteAMeta;

Scheda schedaNuova()
{
    Scheda s;
    s.valore(Campo::ETitolo) = "Nuova scheda";
    s.valore(Campo::MECap) = "40100";
    s.righe(Campo::MDescriz) = {"prima riga", "", std::string(3000, 'x')};
    return s;
}

bool collega(const std::string& esistente, const std::string& nuovo)
{
    return ::CreateHardLinkW(Largo(nuovo).c_str(), Largo(esistente).c_str(), nullptr) != 0;
}

bool esiste(const std::string& p)
{
    return ::GetFileAttributesW(Largo(p).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// What a leaked descriptor would leave: a handle.
int maniglieAperte()
{
    DWORD n = 0;
    ::GetProcessHandleCount(::GetCurrentProcess(), &n);
    return static_cast<int>(n);
}

class Salvataggio : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // LOCALAPPDATA is the folder that holds "cache": the copies go to
        // cartellaCache_/cache/vendrisa, as they do on POSIX systems.
        cache_ = std::make_unique<test::CacheTemporanea>(cartellaCache_.percorso());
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
        return ::GetFileAttributesW(Largo(copie).c_str()) != INVALID_FILE_ATTRIBUTES
                   ? test::VociDi(copie)
                   : std::set<std::string>{};
    }

    test::CartellaTemporanea cartella_, cartellaCache_;
    std::unique_ptr<test::CacheTemporanea> cache_;
    std::string vecchia_;
    std::string scheda_;
};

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
    const int descrittori = maniglieAperte();
    for (const auto& c : casi) {
        SCOPED_TRACE(std::string(c.collegamento ? "in place, " : "atomic, ") + c.messaggio);
        std::set<std::string> attesi = {"scheda.vd4"};
        if (c.collegamento) {
            test::ScriviFile(scheda_, vecchia_);
            ASSERT_TRUE(collega(scheda_, altroNome));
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
            ::DeleteFileW(Largo(altroNome).c_str());
        }
        EXPECT_EQ(guaste, c.passi);
    }
    EXPECT_EQ(maniglieAperte(), descrittori) << "a failed save leaked a handle";
}

// The next Open, Copy from or Save of a card whose in-place save died finds the copy,
// restores the old card (the torn one does not verify) and says so; the copy is gone.
TEST_F(Salvataggio, InPlaceSaveKilledHalfWayIsRestoredNextTime)
{
    const std::string altro = cartella_ / "altro.vd4";
    ASSERT_TRUE(collega(scheda_, altro));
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

TEST_F(Salvataggio, CopyOfAnotherFileIsNotRestored)
{
    const std::string altro = cartella_ / "altro.vd4";
    ASSERT_TRUE(collega(scheda_, altro));
    {
        MorteAMeta op(scheda_);
        SostituzioneOperazioni sostituzione(op);
        EXPECT_THROW(ScriviScheda(scheda_, schedaNuova()), MorteAMeta::Morto);
    }
    ASSERT_EQ(copieInCache().size(), 1u);
    const std::string nuovoNome = cartella_ / "spostata.vd4";
    ASSERT_TRUE(::MoveFileExW(Largo(altro).c_str(), Largo(nuovoNome).c_str(), 0));
    ASSERT_TRUE(::DeleteFileW(Largo(scheda_).c_str()));
    test::ScriviFile(scheda_, "un altro file");
    const std::string strappata = test::LeggiFile(nuovoNome);
    EXPECT_EQ(LeggiScheda(nuovoNome).avviso, "");
    EXPECT_EQ(test::LeggiFile(nuovoNome), strappata);
    EXPECT_EQ(test::LeggiFile(scheda_), "un altro file");
}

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
    ASSERT_TRUE(collega(scheda_, altro));
    {
        ScritturaSicura w(scheda_);
        w.Scrivi("sul ");
        w.Scrivi("posto");
        EXPECT_EQ(test::LeggiFile(scheda_), "prima seconda");
        w.Conferma();
    }
    EXPECT_EQ(test::LeggiFile(altro), "sul posto");
    ::DeleteFileW(Largo(altro).c_str());
    // Read-only: refused.
    ASSERT_TRUE(::SetFileAttributesW(Largo(scheda_).c_str(), FILE_ATTRIBUTE_READONLY));
    try {
        ScritturaSicura w(scheda_);
        ADD_FAILURE() << "a read-only target was accepted";
    } catch (const ErroreIO& e) {
        EXPECT_STREQ(e.what(), "File access denied");
    }
    ::SetFileAttributesW(Largo(scheda_).c_str(), FILE_ATTRIBUTE_NORMAL);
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
            ::DeleteFileW(Largo(cartella_ / v).c_str());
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
            if (!esiste(p)) {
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
    OperazioniWindows altro;
    int fd = -1;
    ASSERT_EQ(altro.apri(vivo, O_RDONLY, 0, fd), 0);
    ASSERT_EQ(altro.blocca(fd, true), 0);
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
    altro.chiudi(fd);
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
class SenzaMemoria : public OperazioniDiSistema
{
public:
    explicit SenzaMemoria(std::string operazione) : operazione_(std::move(operazione)) {}
    int leggi(int fd, char* buf, size_t n, size_t& letti) override
    {
        if (operazione_ == "leggi")
            throw std::bad_alloc();
        return OperazioniDiSistema::leggi(fd, buf, n, letti);
    }
    int scrivi(int fd, const char* buf, size_t n, size_t& scritti) override
    {
        if (operazione_ == "scrivi")
            throw std::bad_alloc();
        return OperazioniDiSistema::scrivi(fd, buf, n, scritti);
    }

private:
    std::string operazione_;
};

// Running out of memory is an input/output error of code 12 (so vd4 exits with 2), with no
// descriptor and no temporary file left behind.
TEST_F(Salvataggio, OutOfMemoryIsAnError)
{
    const int descrittori = maniglieAperte();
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
    EXPECT_EQ(maniglieAperte(), descrittori);
}

// EINTR from rename or from setting the attributes is retried; from close() it is no
// failure (the data were flushed before): the save succeeds.
TEST_F(Salvataggio, InterruptedCallsAreNoFailure)
{
    for (const char* operazione : {"rinomina", "cambiaModo", "chiudi"}) {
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

// The in-place save never writes the card without its copy: a file where the cache folder
// should be refuses the save, naming the folder. Without LOCALAPPDATA the system's own
// local application data folder is asked.
TEST_F(Salvataggio, InPlaceCopyFolderUnusableOrNoLocalAppData)
{
    const std::string altro = cartella_ / "altro.vd4";
    ASSERT_TRUE(collega(scheda_, altro));
    const std::string cache = cartellaCache_ / "cache";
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
    EXPECT_EQ(test::LeggiFile(altro), vecchia_);
    ASSERT_TRUE(::DeleteFileW(Largo(cache).c_str()));
    EXPECT_NO_THROW(ScriviScheda(scheda_, schedaNuova()));
    EXPECT_EQ(test::LeggiFile(altro), SerializzaScheda(schedaNuova()));
    EXPECT_TRUE(copieInCache().empty());

    cache_.reset();
    const char* prima = std::getenv("LOCALAPPDATA");
    const std::string vecchia = prima ? prima : "";
    ::_putenv_s("LOCALAPPDATA", "");
    const std::string cartella = CartellaCopie();
    EXPECT_TRUE(PercorsoAssoluto(cartella)) << cartella;
    EXPECT_EQ(cartella.substr(cartella.size() - 15), "/cache/vendrisa") << cartella;
    ::_putenv_s("LOCALAPPDATA", vecchia.c_str());
    ::DeleteFileW(Largo(altro).c_str());
}

TEST(LetturaFile, InputOutputFailures)
{
    test::CartellaTemporanea cartella;
    ASSERT_TRUE(::CreateDirectoryW(Largo(cartella / "cartella").c_str(), nullptr));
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

    const int descrittori = maniglieAperte();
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
    EXPECT_EQ(maniglieAperte(), descrittori);
}

} // namespace
} // namespace vendrisa
