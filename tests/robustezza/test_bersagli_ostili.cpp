// Saving onto hostile targets and reading hostile inputs, all made here in a temporary
// folder: FIFOs, device nodes (as root), sockets, read-only cards, another user's card (the
// save then runs as user 65534 through setpriv), ACLs, extended attributes, hard links and
// read-only folders. Each target is refused with its message and left as it was, or saved
// by the path that keeps what the old file had.

#include "card/file_sicuro.h"
#include "card/formato.h"
#include "file_di_prova.h"
#include "processo_figlio.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <tuple>
#include <vector>

using namespace vendrisa;
using namespace vendrisa::prova;
using namespace vendrisa::test;

namespace
{

constexpr uid_t Nessuno = 65534; // the usual "nobody", and its group

bool Root()
{
    return ::geteuid() == 0;
}

Scheda SchedaCon(const char* titolo)
{
    Scheda s;
    s.valore(Campo::ETitolo) = titolo;
    s.righe(Campo::MDescriz) = {"prima riga", "seconda"};
    return s;
}

struct Stato {
    bool esiste = false;
    struct stat st = {};
};

Stato StatoLink(const std::string& p)
{
    Stato s;
    s.esiste = ::lstat(p.c_str(), &s.st) == 0;
    return s;
}

Stato StatoDi(const std::string& p)
{
    Stato s;
    s.esiste = ::stat(p.c_str(), &s.st) == 0;
    return s;
}

// The ACL as getfacl prints it, numeric and without the header.
std::string Acl(const std::string& p)
{
    return EseguiProgramma({"/usr/bin/getfacl", "-n", "--omit-header", "-p", p}).uscita;
}

std::string Attributo(const std::string& p, const char* nome)
{
    char buf[256];
    const ssize_t n = ::getxattr(p.c_str(), nome, buf, sizeof buf);
    return n < 0 ? std::string() : std::string(buf, static_cast<size_t>(n));
}

// XDG_CACHE_HOME for one scope; the save run as another user inherits it.
class Cache
{
public:
    explicit Cache(const std::string& cartella)
    {
        if (const char* v = std::getenv("XDG_CACHE_HOME"))
            vecchia_ = v;
        ::setenv("XDG_CACHE_HOME", cartella.c_str(), 1);
    }
    ~Cache()
    {
        if (vecchia_)
            ::setenv("XDG_CACHE_HOME", vecchia_->c_str(), 1);
        else
            ::unsetenv("XDG_CACHE_HOME");
    }

private:
    std::optional<std::string> vecchia_;
};

// Where a case builds its target: dati/ holds the card "scheda.vd4"; cache/ is the cache
// folder, given to user 65534 when the save runs as that user.
struct Ambiente {
    CartellaTemporanea radice;
    std::string dati = radice / "dati";
    std::string scheda = dati + "/scheda.vd4";
    std::string cache = radice / "cache";
    std::string vecchia = SerializzaScheda(SchedaCon("vecchia"));
};

enum class Esito {
    Rifiutato,       // error, the target untouched
    Sostituito,      // new content, a new inode (the atomic replacement)
    ScrittoSulPosto, // new content in the same inode
};

struct CasoBersaglio {
    const char* nome;
    bool soloRoot;    // device nodes, chown, another user
    bool comeNessuno; // the save runs as user 65534
    std::function<void(Ambiente&)> prepara;
    Esito esito;
    const char* messaggio; // for Rifiutato
    // Further checks after the save, given the state before it.
    std::function<void(Ambiente&, const Stato& prima)> verifica;
};

void PrintTo(const CasoBersaglio& c, std::ostream* os)
{
    *os << c.nome;
}

void ScriviVecchia(Ambiente& a, mode_t modo)
{
    ScriviFile(a.scheda, a.vecchia);
    ASSERT_EQ(::chmod(a.scheda.c_str(), modo), 0);
}

void DaiA(const std::string& p, uid_t u, gid_t g)
{
    ASSERT_EQ(::lchown(p.c_str(), u, g), 0) << p;
}

void CartellaDiNessuno(Ambiente& a, mode_t modo)
{
    DaiA(a.dati, Nessuno, Nessuno);
    ASSERT_EQ(::chmod(a.dati.c_str(), modo), 0);
}

// Who writes the target: the card's own save, or one of vd4's outputs, which write through
// the same road and so must keep the same rules.
enum class Scrittore { Scheda, Pdf, Xlsx, Make, MakeCartella };

const char* NomeScrittore(Scrittore s)
{
    switch (s) {
    case Scrittore::Scheda:
        return "Scheda";
    case Scrittore::Pdf:
        return "Vd4Pdf";
    case Scrittore::Xlsx:
        return "Vd4Xlsx";
    case Scrittore::Make:
        return "Vd4Make";
    case Scrittore::MakeCartella:
        return "Vd4MakeCartella";
    }
    return "?";
}

std::string JsonNuova(bool conFile)
{
    return std::string("{") + (conFile ? "\"file\":\"scheda.vd4\"," : "") +
           "\"ETitolo\":\"nuova\",\"MDescriz\":[\"prima riga\",\"seconda\"]}\n";
}

struct Scritto {
    bool riuscito = false;
    std::string errore; // the message alone, without the program's prefix
};

// vd4 run as the test's user or as user 65534, its standard input from a file.
EsitoProgramma Vd4(const Ambiente& a, bool comeNessuno, std::vector<std::string> argomenti,
                   const std::string& ingresso = {})
{
    std::vector<std::string> comando;
    if (comeNessuno)
        comando = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    // A home of its own, so that what the libraries look for there (fontconfig's cache) is
    // the user's to write.
    comando.push_back("/usr/bin/env");
    comando.push_back("HOME=" + a.cache);
    comando.push_back("/bin/sh");
    comando.push_back("-c");
    comando.push_back("exec \"$0\" \"$@\" <\"$VENDRISA_INGRESSO\" 2>&1");
    if (comeNessuno) {
        // The other user may not reach the build folder (a clone in a private folder): a copy
        // of vd4 beside the target, which the case's folder lets everyone reach.
        const std::string copia = a.radice / "vd4";
        if (::access(copia.c_str(), X_OK) != 0) {
            ScriviFile(copia, LeggiFile(VENDRISA_VD4));
            ::chmod(copia.c_str(), 0755);
        }
        comando.push_back(copia);
    } else {
        comando.push_back(VENDRISA_VD4);
    }
    comando.insert(comando.end(), argomenti.begin(), argomenti.end());
    const std::string file = a.radice / "ingresso.json";
    ScriviFile(file, ingresso);
    ::chmod(file.c_str(), 0644);
    ::setenv("VENDRISA_INGRESSO", file.c_str(), 1);
    EsitoProgramma e = EseguiProgramma(comando);
    ::unsetenv("VENDRISA_INGRESSO");
    return e;
}

Scritto Scrivi(Scrittore chi, Ambiente& a, bool comeNessuno)
{
    Scritto r;
    if (chi == Scrittore::Scheda) {
        if (comeNessuno) {
            const EsitoProgramma e =
                EseguiProgramma({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                 "--clear-groups", VENDRISA_FIGLIO, "salva", a.scheda, "nuova"});
            EXPECT_TRUE(e.codice == 0 || e.codice == 1) << e.codice << " " << e.uscita;
            r.riuscito = e.codice == 0;
            if (!r.riuscito)
                r.errore = e.uscita;
            return r;
        }
        try {
            ScriviScheda(a.scheda, SchedaCon("nuova"));
            r.riuscito = true;
        } catch (const ErroreIO& e) {
            r.errore = e.what();
        }
        return r;
    }
    EsitoProgramma e;
    std::string prefisso = a.scheda + ": ";
    std::string coda = "\n";
    switch (chi) {
    case Scrittore::Pdf:
    case Scrittore::Xlsx: {
        const std::string carta = a.radice / "ingresso.vd4";
        ScriviScheda(carta, SchedaCon("nuova"));
        ::chmod(carta.c_str(), 0644);
        e = Vd4(a, comeNessuno, {chi == Scrittore::Pdf ? "pdf" : "xlsx", carta, "-o", a.scheda});
        break;
    }
    case Scrittore::Make:
        e = Vd4(a, comeNessuno, {"make", a.scheda}, JsonNuova(false));
        break;
    case Scrittore::MakeCartella:
        e = Vd4(a, comeNessuno, {"make", "-d", a.dati, "--sovrascrivi"}, JsonNuova(true));
        prefisso = "riga 1: scheda.vd4: ";
        coda = ", scheda non scritta\n";
        if (e.codice == 0 && e.uscita != "riga 1: scheda.vd4\n")
            ADD_FAILURE() << e.uscita;
        break;
    case Scrittore::Scheda:
        break;
    }
    r.riuscito = e.codice == 0;
    if (!r.riuscito) {
        r.errore = e.uscita;
        if (r.errore.rfind(prefisso, 0) == 0 && r.errore.size() >= prefisso.size() + coda.size() &&
            r.errore.compare(r.errore.size() - coda.size(), coda.size(), coda) == 0)
            r.errore =
                r.errore.substr(prefisso.size(), r.errore.size() - prefisso.size() - coda.size());
    }
    return r;
}

// What the writer writes, as it must be found in the target after a save.
void VerificaContenuto(Scrittore chi, const std::string& contenuto)
{
    switch (chi) {
    case Scrittore::Scheda:
    case Scrittore::Make:
    case Scrittore::MakeCartella:
        EXPECT_EQ(contenuto, SerializzaScheda(SchedaCon("nuova")));
        break;
    case Scrittore::Pdf:
        EXPECT_EQ(contenuto.rfind("%PDF-", 0), 0u);
        EXPECT_NE(contenuto.find("%%EOF"), std::string::npos);
        break;
    case Scrittore::Xlsx:
        EXPECT_EQ(contenuto.rfind("PK", 0), 0u) << "not a workbook";
        break;
    }
}

class BersaglioOstile : public ::testing::TestWithParam<std::tuple<CasoBersaglio, Scrittore>>
{
};

TEST_P(BersaglioOstile, RifiutatoOSalvatoSenzaPerdereNulla)
{
    const CasoBersaglio& caso = std::get<0>(GetParam());
    const Scrittore chi = std::get<1>(GetParam());
    if (chi != Scrittore::Scheda && std::string(VENDRISA_VD4).empty())
        GTEST_SKIP() << "vd4 was not built";
    if (caso.soloRoot && !Root())
        GTEST_SKIP() << "needs root (device nodes, chown, setpriv)";
    Ambiente a;
    ASSERT_EQ(::chmod(a.radice.percorso().c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(a.dati.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(a.cache.c_str(), 0700), 0);
    if (caso.comeNessuno)
        DaiA(a.cache, Nessuno, Nessuno);
    caso.prepara(a);
    if (HasFatalFailure())
        return;
    const Stato primaLink = StatoLink(a.scheda);
    const Stato prima = StatoDi(a.scheda);
    const auto vociPrima = VociDi(a.dati);
    const bool eraRegolare = prima.esiste && S_ISREG(prima.st.st_mode);

    Cache cache(a.cache);
    const Scritto scritto = Scrivi(chi, a, caso.comeNessuno);
    const bool riuscito = scritto.riuscito;
    const std::string& errore = scritto.errore;

    const Stato dopoLink = StatoLink(a.scheda);
    const Stato dopo = StatoDi(a.scheda);
    ASSERT_TRUE(dopoLink.esiste);
    // The name keeps its kind: a link stays a link, a FIFO a FIFO.
    EXPECT_EQ(dopoLink.st.st_mode & S_IFMT, primaLink.st.st_mode & S_IFMT);
    EXPECT_EQ(dopo.st.st_mode, prima.st.st_mode) << "kind or permission bits changed";
    EXPECT_EQ(dopo.st.st_uid, prima.st.st_uid) << "owner changed";
    EXPECT_EQ(dopo.st.st_gid, prima.st.st_gid) << "group changed";
    EXPECT_EQ(dopo.st.st_nlink, prima.st.st_nlink) << "hard links split";
    // No temporary file and no copy in the cache are left.
    EXPECT_EQ(VociDi(a.dati), vociPrima);
    const std::string copie = a.cache + "/vendrisa";
    if (::access(copie.c_str(), F_OK) == 0) {
        EXPECT_TRUE(VociDi(copie).empty());
    }

    switch (caso.esito) {
    case Esito::Rifiutato:
        EXPECT_FALSE(riuscito) << "saved over it";
        // A name from the input of vd4 make -d names a regular file of the folder or nothing.
        if (chi == Scrittore::MakeCartella && !S_ISREG(primaLink.st.st_mode))
            EXPECT_EQ(errore, "esiste e non \xC3\xA8 un file normale, non viene sostituito");
        else
            EXPECT_EQ(errore, caso.messaggio);
        EXPECT_EQ(dopo.st.st_ino, prima.st.st_ino);
        if (eraRegolare) {
            EXPECT_EQ(LeggiFile(a.scheda), a.vecchia);
        }
        break;
    case Esito::Sostituito:
    case Esito::ScrittoSulPosto:
        ASSERT_TRUE(riuscito) << errore;
        VerificaContenuto(chi, LeggiFile(a.scheda));
        if (caso.esito == Esito::ScrittoSulPosto)
            EXPECT_EQ(dopo.st.st_ino, prima.st.st_ino) << "replaced, not written in place";
        else
            EXPECT_NE(dopo.st.st_ino, prima.st.st_ino) << "written in place, not replaced";
        break;
    }
    if (caso.verifica)
        caso.verifica(a, prima);
}

const char* const Negato = "File access denied";
const char* const Cartella = "File access denied: \xC3\xA8 una cartella";

std::string NonRegolare(const char* tipo)
{
    return std::string("File access denied: non \xC3\xA8 un file regolare ma ") + tipo;
}

void Socket(const std::string& p)
{
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_un ind{};
    ind.sun_family = AF_UNIX;
    ASSERT_LT(p.size(), sizeof ind.sun_path);
    p.copy(ind.sun_path, p.size());
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&ind), sizeof ind), 0);
    ::close(s);
}

const std::string kFifo = NonRegolare("una FIFO");
const std::string kCaratteri = NonRegolare("un dispositivo a caratteri");
const std::string kBlocchi = NonRegolare("un dispositivo a blocchi");
const std::string kSocket = NonRegolare("un socket");

const CasoBersaglio kBersagli[] = {
    {"Fifo", false, false, [](Ambiente& a) { ASSERT_EQ(::mkfifo(a.scheda.c_str(), 0644), 0); },
     Esito::Rifiutato, kFifo.c_str(), nullptr},
    {"LinkAFifo", false, false,
     [](Ambiente& a) {
         ASSERT_EQ(::mkfifo((a.dati + "/tubo").c_str(), 0644), 0);
         ASSERT_EQ(::symlink("tubo", a.scheda.c_str()), 0);
     },
     Esito::Rifiutato, kFifo.c_str(), nullptr},
    // The numbers of the null and full devices; the node is never opened.
    {"DispositivoACaratteri", true, false,
     [](Ambiente& a) { ASSERT_EQ(::mknod(a.scheda.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0); },
     Esito::Rifiutato, kCaratteri.c_str(), nullptr},
    {"DispositivoABlocchi", true, false,
     [](Ambiente& a) { ASSERT_EQ(::mknod(a.scheda.c_str(), S_IFBLK | 0660, makedev(7, 250)), 0); },
     Esito::Rifiutato, kBlocchi.c_str(), nullptr},
    {"Socket", false, false, [](Ambiente& a) { Socket(a.scheda); }, Esito::Rifiutato,
     kSocket.c_str(), nullptr},
    {"Cartella", false, false, [](Ambiente& a) { ASSERT_EQ(::mkdir(a.scheda.c_str(), 0755), 0); },
     Esito::Rifiutato, Cartella, nullptr},
    // access() says yes to root: for root the bits decide.
    {"SolaLettura", false, false, [](Ambiente& a) { ScriviVecchia(a, 0444); }, Esito::Rifiutato,
     Negato, nullptr},
    {"SolaLetturaDelProprietario", true, true,
     [](Ambiente& a) {
         CartellaDiNessuno(a, 0755);
         ScriviVecchia(a, 0444);
         DaiA(a.scheda, Nessuno, Nessuno);
     },
     Esito::Rifiutato, Negato, nullptr},
    // The folder lets the user replace it, the card itself does not let the user write it.
    {"SchedaDiUnAltroInCartellaAperta", true, true,
     [](Ambiente& a) {
         ASSERT_EQ(::chmod(a.dati.c_str(), 0777), 0);
         ScriviVecchia(a, 0644);
     },
     Esito::Rifiutato, Negato, nullptr},
    // Writable through its group, owned by root: a replacement would belong to the saver.
    {"SchedaDiUnAltroScrivibileDalGruppo", true, true,
     [](Ambiente& a) {
         ASSERT_EQ(::chmod(a.dati.c_str(), 0777), 0);
         ScriviVecchia(a, 0664);
         DaiA(a.scheda, 0, Nessuno);
     },
     Esito::ScrittoSulPosto, nullptr, nullptr},
    // The saver's own card with a group the saver is not in: fchown could not give it back.
    {"GruppoCheIlProprietarioNonHa", true, true,
     [](Ambiente& a) {
         CartellaDiNessuno(a, 0755);
         ScriviVecchia(a, 0640);
         DaiA(a.scheda, Nessuno, 0);
     },
     Esito::ScrittoSulPosto, nullptr, nullptr},
    {"CartellaDiSolaLettura", true, true,
     [](Ambiente& a) {
         ScriviVecchia(a, 0644);
         DaiA(a.scheda, Nessuno, Nessuno);
         CartellaDiNessuno(a, 0555);
     },
     Esito::ScrittoSulPosto, nullptr, nullptr},
    {"CollegamentoFisico", false, false,
     [](Ambiente& a) {
         ScriviVecchia(a, 0640);
         ASSERT_EQ(::link(a.scheda.c_str(), (a.dati + "/altro.vd4").c_str()), 0);
     },
     Esito::ScrittoSulPosto, nullptr,
     [](Ambiente& a, const Stato&) {
         EXPECT_EQ(LeggiFile(a.dati + "/altro.vd4"), LeggiFile(a.scheda));
     }},
    // The mask (rw-) must not become the owning group's access (r--).
    {"Acl", false, false,
     [](Ambiente& a) {
         ScriviVecchia(a, 0640);
         const EsitoProgramma e =
             EseguiProgramma({"/usr/bin/setfacl", "-m", "u:65534:rw-,g::r--,m::rw-", a.scheda});
         ASSERT_EQ(e.codice, 0) << "setfacl";
         ASSERT_NE(Acl(a.scheda).find("user:65534:rw-"), std::string::npos);
     },
     Esito::Sostituito, nullptr,
     [](Ambiente& a, const Stato&) {
         const std::string acl = Acl(a.scheda);
         EXPECT_NE(acl.find("user:65534:rw-"), std::string::npos) << acl;
         EXPECT_NE(acl.find("group::r--"), std::string::npos) << acl;
         EXPECT_NE(acl.find("mask::rw-"), std::string::npos) << acl;
     }},
    {"AttributiEstesi", false, false,
     [](Ambiente& a) {
         ScriviVecchia(a, 0644);
         ASSERT_EQ(::setxattr(a.scheda.c_str(), "user.vendrisa.nota", "da tenere", 9, 0), 0);
     },
     Esito::Sostituito, nullptr,
     [](Ambiente& a, const Stato&) {
         EXPECT_EQ(Attributo(a.scheda, "user.vendrisa.nota"), "da tenere");
     }},
    {"SchedaNormale", false, false, [](Ambiente& a) { ScriviVecchia(a, 0640); }, Esito::Sostituito,
     nullptr, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Bersagli, BersaglioOstile,
                         ::testing::Combine(::testing::ValuesIn(kBersagli),
                                            ::testing::Values(Scrittore::Scheda, Scrittore::Pdf,
                                                              Scrittore::Xlsx, Scrittore::Make,
                                                              Scrittore::MakeCartella)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).nome) + "_" +
                                    NomeScrittore(std::get<1>(info.param));
                         });

// ---- Hostile inputs ---------------------------------------------------------------------

struct CasoIngresso {
    const char* nome;
    bool soloRoot;
    std::function<void(const std::string& file)> prepara;
    std::string messaggio;
};

void PrintTo(const CasoIngresso& c, std::ostream* os)
{
    *os << c.nome;
}

class IngressoOstile : public ::testing::TestWithParam<CasoIngresso>
{
};

// Every reader refuses at once: a FIFO without a writer never blocks, a device that never
// ends is never read, a file over the limit is not loaded.
TEST_P(IngressoOstile, RifiutatoSubitoDaOgniLettore)
{
    const CasoIngresso& caso = GetParam();
    if (caso.soloRoot && !Root())
        GTEST_SKIP() << "needs root (device nodes)";
    CartellaTemporanea cartella;
    const std::string file = cartella / "scheda.vd4";
    caso.prepara(file);
    if (HasFatalFailure())
        return;
    const auto inizio = std::chrono::steady_clock::now();
    for (int lettore = 0; lettore < 2; ++lettore) {
        try {
            if (lettore == 0)
                LeggiScheda(file);
            else
                LeggiDatiScuola(file);
            ADD_FAILURE() << "read " << file;
        } catch (const ErroreIO& e) {
            EXPECT_EQ(e.what(), caso.messaggio) << lettore;
        }
    }
    // The command-line tool says the same and fails.
    ASSERT_STRNE(VENDRISA_VD4, "") << "vd4 was not built";
    const EsitoProgramma esito = EseguiProgramma({VENDRISA_VD4, "check", file});
    EXPECT_NE(esito.codice, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - inizio, std::chrono::seconds(20));
}

const CasoIngresso kIngressi[] = {
    {"FifoSenzaScrittore", false,
     [](const std::string& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }, kFifo},
    {"LinkAFifo", false,
     [](const std::string& f) {
         ASSERT_EQ(::mkfifo((f + ".tubo").c_str(), 0644), 0);
         ASSERT_EQ(::symlink((f + ".tubo").c_str(), f.c_str()), 0);
     },
     kFifo},
    // The numbers of the zero device: read, it would never end.
    {"DispositivoSenzaFine", true,
     [](const std::string& f) { ASSERT_EQ(::mknod(f.c_str(), S_IFCHR | 0666, makedev(1, 5)), 0); },
     kCaratteri},
    {"DispositivoABlocchi", true,
     [](const std::string& f) {
         ASSERT_EQ(::mknod(f.c_str(), S_IFBLK | 0660, makedev(7, 250)), 0);
     },
     kBlocchi},
    {"Socket", false, [](const std::string& f) { Socket(f); }, kSocket},
    {"Cartella", false, [](const std::string& f) { ASSERT_EQ(::mkdir(f.c_str(), 0755), 0); },
     Cartella},
    // Sparse: no disk space, and refused by its size before a byte is read.
    {"OltreIlLimite", false,
     [](const std::string& f) {
         ScriviFile(f, "");
         ASSERT_EQ(::truncate(f.c_str(), static_cast<off_t>(LimiteFile) + 1), 0);
     },
     "Il file \xC3\xA8 troppo grande: supera il limite di 256 MB"},
};

INSTANTIATE_TEST_SUITE_P(Ingressi, IngressoOstile, ::testing::ValuesIn(kIngressi),
                         [](const auto& info) { return std::string(info.param.nome); });

} // namespace
