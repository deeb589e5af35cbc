// The card layer's file operations on Windows, against the things only Windows does: the
// read-only attribute, files other programs hold open with or without sharing, CR LF and
// text mode, UTF-16 and long names, file identity without inodes.

#include "card/errore_io.h"
#include "card/file_sicuro.h"
#include "card/formato.h"
#include "card/impronta.h"
#include "file_di_prova.h"
#include "largo.h"
#include "salvataggio_interrotto.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fcntl.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vendrisa
{
namespace
{

using test::CacheTemporanea;
using test::CartellaTemporanea;
using test::Largo;
using test::LeggiFile;
using test::ScriviFile;

// A handle of "another program" on a file, closed at the end of the scope.
class AltroProgramma
{
public:
    AltroProgramma(const std::string& percorso, DWORD accesso, DWORD condivisione)
        : h_(::CreateFileW(Largo(percorso).c_str(), accesso, condivisione, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~AltroProgramma()
    {
        if (aperto())
            ::CloseHandle(h_);
    }
    AltroProgramma(const AltroProgramma&) = delete;
    AltroProgramma& operator=(const AltroProgramma&) = delete;
    bool aperto() const { return h_ != INVALID_HANDLE_VALUE; }
    HANDLE h() const { return h_; }

private:
    HANDLE h_;
};

const std::string kVecchia = "vecchia\r\nscheda\r\n";
const std::string kNuova = "nuova\r\nscheda\r\ncon pi\xF9 righe\r\n\x1A";

// The folder holds exactly these names: no temporary, no copy left behind.
void SoloQuesti(const CartellaTemporanea& c, std::set<std::string> attesi)
{
    EXPECT_EQ(c.voci(), attesi);
}

// ---- Bytes ------------------------------------------------------------------------------

TEST(FileWindows, CrLfECaratteriDiControlloRestanoByteperByte)
{
    CartellaTemporanea c;
    CacheTemporanea cache(c.percorso());
    const std::string dati = std::string("a\r\nb\n\rc\r\r\n\x1A\x00\xFF", 13) + "\r\n";
    for (const bool esiste : {false, true}) {
        SCOPED_TRACE(esiste ? "sopra una scheda" : "file nuovo");
        if (esiste)
            ScriviFile(c / "s.vd4", "x\ny\n");
        SalvaFileSicuro(c / "s.vd4", dati);
        EXPECT_EQ(LeggiFile(c / "s.vd4"), dati);
        EXPECT_EQ(LeggiFileIntero(c / "s.vd4"), dati);
    }
}

TEST(FileWindows, UnaSchedaVeraSiRileggeUgualeDopoIlSalvataggio)
{
    CartellaTemporanea c;
    CacheTemporanea cache(c.percorso());
    const std::string originale = LeggiFile(std::string(VENDRISA_CARD_DATA) + "/esempio.vd4");
    ScriviFile(c / "esempio.vd4", originale);
    const RisultatoLettura letta = LeggiScheda(c / "esempio.vd4");
    ASSERT_TRUE(letta.ok()) << letta.errore.descrizione();
    ScriviScheda(c / "esempio.vd4", letta.scheda);
    EXPECT_EQ(LeggiFile(c / "esempio.vd4"), originale);
    SoloQuesti(c, {"esempio.vd4"});
}

// ---- Names ------------------------------------------------------------------------------

TEST(FileWindows, NomiNonAsciiLunghiEConBarreRovesciate)
{
    CartellaTemporanea c;
    CacheTemporanea cache(c.percorso());
    std::string lunga = c.percorso();
    for (int i = 0; lunga.size() < 300; ++i) {
        lunga += "/cartella-piuttosto-lunga-" + std::to_string(i);
        std::wstring w = L"\\\\?\\" + Largo(lunga);
        std::replace(w.begin(), w.end(), L'/', L'\\');
        ASSERT_TRUE(::CreateDirectoryW(w.c_str(), nullptr) ||
                    ::GetLastError() == ERROR_ALREADY_EXISTS);
    }
    // Not every path below is a valid \\?\ path as written: they go through the layer alone.
    std::string rovescia = c / "rovescia.vd4";
    for (char& ch : rovescia)
        if (ch == '/')
            ch = '\\';
    const struct {
        const char* caso;
        std::string percorso;
    } casi[] = {
        {"accenti e euro", c / "sch\xC3\xA8"
                               "da \xE2\x82\xAC \xC3\xB1.vd4"},
        {"oltre MAX_PATH", lunga + "/scheda.vd4"},
        {"barre rovesciate", rovescia},
    };
    for (const auto& k : casi) {
        SCOPED_TRACE(k.caso);
        SalvaFileSicuro(k.percorso, kVecchia);
        SalvaFileSicuro(k.percorso, kNuova);
        EXPECT_EQ(LeggiFileIntero(k.percorso), kNuova);
    }
    // The accented name is the one on disk, in UTF-16.
    const std::wstring atteso = Largo(c.percorso()) + L"/sch\u00E8da \u20AC \u00F1.vd4";
    EXPECT_NE(::GetFileAttributesW(atteso.c_str()), INVALID_FILE_ATTRIBUTES);
    // The temporaries went where their cards are, and are gone.
    SoloQuesti(c, {"cartella-piuttosto-lunga-0", "rovescia.vd4",
                   "sch\xC3\xA8"
                   "da \xE2\x82\xAC \xC3\xB1.vd4"});
}

TEST(FileWindows, UnNomeCheNonEUtf8ENomeNonValido)
{
    CartellaTemporanea c;
    try {
        SalvaFileSicuro(c / "scheda\xE8.vd4", kNuova);
        FAIL() << "salvato";
    } catch (const ErroreIO& e) {
        EXPECT_EQ(e.codice(), 3);
        EXPECT_STREQ(e.what(), "Invalid filename");
    }
    SoloQuesti(c, {});
}

// ---- Files that may not be written ---------------------------------------------------------

TEST(FileWindows, UnaSchedaDiSolaLetturaERifiutataEResta)
{
    CartellaTemporanea c;
    CacheTemporanea cache(c.percorso());
    ScriviFile(c / "s.vd4", kVecchia);
    ASSERT_TRUE(::SetFileAttributesW(Largo(c / "s.vd4").c_str(), FILE_ATTRIBUTE_READONLY));
    try {
        SalvaFileSicuro(c / "s.vd4", kNuova);
        FAIL() << "salvata";
    } catch (const ErroreIO& e) {
        EXPECT_EQ(e.codice(), 5);
        EXPECT_STREQ(e.what(), "File access denied");
    }
    EXPECT_EQ(LeggiFile(c / "s.vd4"), kVecchia);
    EXPECT_EQ(::GetFileAttributesW(Largo(c / "s.vd4").c_str()) & FILE_ATTRIBUTE_READONLY,
              static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    // It can still be read.
    EXPECT_EQ(LeggiFileIntero(c / "s.vd4"), kVecchia);
    SoloQuesti(c, {"s.vd4"});
    ::SetFileAttributesW(Largo(c / "s.vd4").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Another program holds the card open. Sharing it for writing lets the save through: the
// card is replaced where that program also shares it for deletion and the system allows it
// (Windows 10), else written in place with its copy in the cache. Sharing it for reading
// alone, or not at all, refuses the save with the Italian message; the card stays as it was.
TEST(FileWindows, UnaSchedaApertaDaUnAltroProgramma)
{
    const std::string inUso = "File access denied: il file \xC3\xA8 aperto in un altro programma";
    constexpr DWORD tutto = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const struct {
        const char* caso;
        DWORD accesso, condivisione;
        bool salva;
    } casi[] = {
        {"in lettura, condivisa del tutto", GENERIC_READ, tutto, true},
        {"in scrittura, condivisa del tutto", GENERIC_READ | GENERIC_WRITE, tutto, true},
        {"condivisa senza cancellazione", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
        {"condivisa solo in lettura", GENERIC_READ, FILE_SHARE_READ, false},
        {"senza condivisione", GENERIC_READ, 0, false},
    };
    for (const auto& k : casi) {
        SCOPED_TRACE(k.caso);
        CartellaTemporanea c;
        CacheTemporanea cache(c.percorso());
        ScriviFile(c / "s.vd4", kVecchia);
        {
            AltroProgramma altro(c / "s.vd4", k.accesso, k.condivisione);
            ASSERT_TRUE(altro.aperto());
            if (k.salva) {
                EXPECT_NO_THROW(SalvaFileSicuro(c / "s.vd4", kNuova));
                EXPECT_EQ(LeggiFileIntero(c / "s.vd4"), kNuova);
            } else {
                try {
                    SalvaFileSicuro(c / "s.vd4", kNuova);
                    ADD_FAILURE() << "salvata";
                } catch (const ErroreIO& e) {
                    EXPECT_EQ(e.codice(), 5);
                    EXPECT_EQ(std::string(e.what()), inUso);
                }
            }
        }
        EXPECT_EQ(LeggiFile(c / "s.vd4"), k.salva ? kNuova : kVecchia);
        // No temporary beside the card, no copy left in the cache.
        std::set<std::string> voci = c.voci();
        if (voci.erase("cache")) {
            EXPECT_TRUE(test::VociDi(c / "cache/vendrisa").empty());
        }
        EXPECT_EQ(voci, std::set<std::string>{"s.vd4"});
    }
}

TEST(FileWindows, LeggereUnaSchedaTenutaSenzaCondivisione)
{
    CartellaTemporanea c;
    ScriviFile(c / "s.vd4", kVecchia);
    AltroProgramma altro(c / "s.vd4", GENERIC_READ | GENERIC_WRITE, 0);
    ASSERT_TRUE(altro.aperto());
    try {
        LeggiFileIntero(c / "s.vd4");
        FAIL() << "letta";
    } catch (const ErroreIO& e) {
        EXPECT_EQ(e.codice(), 5);
        EXPECT_STREQ(e.what(), "File access denied: il file \xC3\xA8 aperto in un altro programma");
    }
}

TEST(FileWindows, CartelleEDispositiviNonSonoSchede)
{
    CartellaTemporanea c;
    ASSERT_TRUE(::CreateDirectoryW(Largo(c / "cartella.vd4").c_str(), nullptr));
    for (const bool salva : {false, true}) {
        SCOPED_TRACE(salva ? "salvare" : "leggere");
        try {
            if (salva)
                SalvaFileSicuro(c / "cartella.vd4", kNuova);
            else
                LeggiFileIntero(c / "cartella.vd4");
            ADD_FAILURE() << "riuscito";
        } catch (const ErroreIO& e) {
            EXPECT_EQ(e.codice(), 5);
            EXPECT_STREQ(e.what(), "File access denied: \xC3\xA8 una cartella");
        }
    }
    try {
        LeggiFileIntero("NUL");
        FAIL() << "letto";
    } catch (const ErroreIO& e) {
        EXPECT_EQ(e.codice(), 5);
        EXPECT_STREQ(
            e.what(),
            "File access denied: non \xC3\xA8 un file regolare ma un dispositivo a caratteri");
    }
}

// ---- Identity -----------------------------------------------------------------------------

TEST(FileWindows, IdentitaDiUnFileDaVolumeEIndice)
{
    CartellaTemporanea c;
    ScriviFile(c / "a.vd4", kVecchia);
    ScriviFile(c / "b.vd4", kVecchia);
    OperazioniWindows op;
    StatoFile a1, a2, b;
    ASSERT_EQ(op.stato(c / "a.vd4", a1), 0);
    ASSERT_EQ(op.stato(c / "a.vd4", a2), 0);
    ASSERT_EQ(op.stato(c / "b.vd4", b), 0);
    EXPECT_NE(a1.st_ino, 0u);
    EXPECT_EQ(a1.st_dev, a2.st_dev);
    EXPECT_EQ(a1.st_ino, a2.st_ino);
    EXPECT_EQ(a1.st_dev, b.st_dev);
    EXPECT_NE(a1.st_ino, b.st_ino);
    EXPECT_TRUE(S_ISREG(a1.st_mode));
    EXPECT_EQ(a1.st_size, static_cast<int64_t>(kVecchia.size()));
    EXPECT_EQ(a1.st_nlink, 1u);
    // The same file through a descriptor.
    int fd = -1;
    ASSERT_EQ(op.apri(c / "a.vd4", O_RDONLY, 0, fd), 0);
    StatoFile f;
    ASSERT_EQ(op.statoFd(fd, f), 0);
    EXPECT_EQ(f.st_ino, a1.st_ino);
    EXPECT_EQ(f.st_mtim.tv_sec, a1.st_mtim.tv_sec);
    EXPECT_EQ(f.st_mtim.tv_nsec, a1.st_mtim.tv_nsec);
    EXPECT_EQ(op.chiudi(fd), 0);
    // A folder.
    StatoFile d;
    ASSERT_EQ(op.stato(c.percorso(), d), 0);
    EXPECT_TRUE(S_ISDIR(d.st_mode));
    EXPECT_EQ(op.stato(c / "manca.vd4", d), ENOENT);
}

// The first Ctrl+S after an Open must not see a change that nobody made.
TEST(FileWindows, NessunFalsoAllarmeDiModificaAltrui)
{
    CartellaTemporanea c;
    CacheTemporanea cache(c.percorso());
    ScriviFile(c / "s.vd4", kVecchia);
    const ImprontaFile prima = ImprontaAttuale(c / "s.vd4");
    const ImprontaFile seconda = ImprontaAttuale(c / "s.vd4");
    ASSERT_TRUE(prima.esiste);
    EXPECT_TRUE(prima.hashNoto);
    EXPECT_NE(prima.inode, 0u);
    EXPECT_FALSE(CambiatoDa(prima, seconda));
    EXPECT_FALSE(CambiatoDa(ImprontaConDati(c / "s.vd4", kVecchia), seconda));

    ImprontaFile scritta;
    ScriviScheda(c / "s2.vd4", Scheda{}, &scritta);
    EXPECT_FALSE(CambiatoDa(scritta, ImprontaAttuale(c / "s2.vd4")));
    SalvaFileSicuro(c / "s.vd4", kNuova);
    const ImprontaFile salvata = ImprontaConDati(c / "s.vd4", kNuova);
    EXPECT_FALSE(CambiatoDa(salvata, ImprontaAttuale(c / "s.vd4")));
    // A real change by another program is seen, even one that keeps the size.
    std::string altra = kNuova;
    altra[0] = 'N';
    ScriviFile(c / "s.vd4", altra);
    EXPECT_TRUE(CambiatoDa(salvata, ImprontaAttuale(c / "s.vd4")));
}

// ---- Locks and leftovers ---------------------------------------------------------------------

TEST(FileWindows, IlBloccoTieneFuoriISalvatoriNonILettori)
{
    CartellaTemporanea c;
    ScriviFile(c / "s.vd4", kVecchia);
    OperazioniWindows op;
    int a = -1, b = -1, copia = -1;
    ASSERT_EQ(op.apri(c / "s.vd4", O_RDWR, 0, a), 0);
    ASSERT_EQ(op.apri(c / "s.vd4", O_RDONLY, 0, b), 0);
    ASSERT_EQ(op.blocca(a, false), 0);
    EXPECT_EQ(op.blocca(b, false), EWOULDBLOCK);
    // The bytes stay readable by everyone.
    EXPECT_EQ(LeggiFileIntero(c / "s.vd4"), kVecchia);
    // The lock lives as long as a descriptor of its handle.
    ASSERT_EQ(op.duplica(a, copia), 0);
    EXPECT_EQ(op.chiudi(a), 0);
    EXPECT_EQ(op.blocca(b, false), EWOULDBLOCK);
    EXPECT_EQ(op.chiudi(copia), 0);
    EXPECT_EQ(op.blocca(b, false), 0);
    EXPECT_EQ(op.chiudi(b), 0);
    EXPECT_EQ(op.chiudi(b), EBADF);
}

TEST(FileWindows, ITemporaneiDiSalvataggiMortiVanno_QuelliViviRestano)
{
    CartellaTemporanea c;
    CacheTemporanea cache(c.percorso());
    ScriviFile(c / "s.vd4", kVecchia);
    ScriviFile(c / ".s.vd4.vendrisa-MORTO1.tmp", "mezzo");
    ScriviFile(c / ".s.vd4.vendrisa-VIVO01.tmp", "in corso");
    OperazioniWindows op;
    int vivo = -1;
    ASSERT_EQ(op.apri(c / ".s.vd4.vendrisa-VIVO01.tmp", O_RDWR, 0, vivo), 0);
    ASSERT_EQ(op.blocca(vivo, false), 0);
    SalvaFileSicuro(c / "s.vd4", kNuova);
    EXPECT_EQ(LeggiFile(c / "s.vd4"), kNuova);
    SoloQuesti(c, {"s.vd4", ".s.vd4.vendrisa-VIVO01.tmp"});
    EXPECT_EQ(op.chiudi(vivo), 0);
}

// Two names for one file: written in place, both see it, and the copy in the cache is gone.
TEST(FileWindows, UnaSchedaConDueNomiEScrittaSulPosto)
{
    CartellaTemporanea c;
    CacheTemporanea cache(c.percorso());
    ScriviFile(c / "s.vd4", kVecchia);
    ASSERT_TRUE(
        ::CreateHardLinkW(Largo(c / "altro.vd4").c_str(), Largo(c / "s.vd4").c_str(), nullptr));
    SalvaFileSicuro(c / "s.vd4", kNuova);
    EXPECT_EQ(LeggiFile(c / "s.vd4"), kNuova);
    EXPECT_EQ(LeggiFile(c / "altro.vd4"), kNuova);
    OperazioniWindows op;
    StatoFile a, b;
    ASSERT_EQ(op.stato(c / "s.vd4", a), 0);
    ASSERT_EQ(op.stato(c / "altro.vd4", b), 0);
    EXPECT_EQ(a.st_ino, b.st_ino);
    EXPECT_EQ(a.st_nlink, 2u);
    EXPECT_TRUE(test::VociDi(c / "cache/vendrisa").empty());
}

TEST(FileWindows, LaCartellaDelleCopieStaInLocalAppData)
{
    CartellaTemporanea c;
    CacheTemporanea cache(c.percorso());
    EXPECT_EQ(CartellaCopie(), c.percorso() + "/cache/vendrisa");
}

TEST(FileWindows, RinominaSeLiberoNonSostituisce)
{
    CartellaTemporanea c;
    ScriviFile(c / "a", "a");
    ScriviFile(c / "b", "b");
    OperazioniWindows op;
    EXPECT_EQ(op.rinominaSeLibero(c / "a", c / "b"), EEXIST);
    EXPECT_EQ(LeggiFile(c / "b"), "b");
    EXPECT_EQ(op.rinominaSeLibero(c / "a", c / "c"), 0);
    EXPECT_EQ(LeggiFile(c / "c"), "a");
    EXPECT_EQ(op.rinomina(c / "c", c / "b"), 0);
    EXPECT_EQ(LeggiFile(c / "b"), "a");
    SoloQuesti(c, {"b"});
}

// Saving through a symbolic link replaces the file it names and keeps the link.
TEST(FileWindows, AttraversoUnCollegamentoSimbolico)
{
    CartellaTemporanea c;
    CacheTemporanea cache(c.percorso());
    ScriviFile(c / "vera.vd4", kVecchia);
    std::wstring destinazione = Largo(c / "vera.vd4");
    std::replace(destinazione.begin(), destinazione.end(), L'/', L'\\');
    if (!::CreateSymbolicLinkW(Largo(c / "link.vd4").c_str(), destinazione.c_str(),
                               SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
        GTEST_SKIP() << "nessun collegamento simbolico qui (errore " << ::GetLastError() << ")";
    // Wine says yes and makes nothing.
    if (::GetFileAttributesW(Largo(c / "link.vd4").c_str()) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "il sistema non ha creato il collegamento simbolico";
    OperazioniWindows op;
    StatoFile st;
    ASSERT_EQ(op.statoLink(c / "link.vd4", st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    SalvaFileSicuro(c / "link.vd4", kNuova);
    EXPECT_EQ(LeggiFile(c / "vera.vd4"), kNuova);
    ASSERT_EQ(op.statoLink(c / "link.vd4", st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    SoloQuesti(c, {"link.vd4", "vera.vd4"});
}

} // namespace
} // namespace vendrisa
