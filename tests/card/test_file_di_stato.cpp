// The reader of the editor's state files: what it takes (a regular file of the user within
// the limit) and what it refuses without blocking or reading past the limit, each on a file
// made for it in a temporary folder.

#include "card/file_di_stato.h"
#include "file_di_prova.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <string>

namespace vendrisa
{
namespace
{

using test::CartellaTemporanea;
using test::ScriviFile;

constexpr uid_t Nessuno = 65534;

void Fifo(const std::string& p)
{
    ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0) << p;
}

void Presa(const std::string& p)
{
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_un a = {};
    a.sun_family = AF_UNIX;
    ASSERT_LT(p.size(), sizeof(a.sun_path));
    std::memcpy(a.sun_path, p.c_str(), p.size() + 1);
    ASSERT_EQ(::bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof(a)), 0) << p;
    ::close(s);
}

void Collega(const std::string& destinazione, const std::string& p)
{
    ASSERT_EQ(::symlink(destinazione.c_str(), p.c_str()), 0) << p;
}

void DiNessuno(const std::string& p)
{
    ASSERT_EQ(::lchown(p.c_str(), Nessuno, Nessuno), 0) << p;
}

// The read on another thread: a reader that blocks on a FIFO is let go (a writer opens and
// closes it) and the row fails instead of hanging.
FileDiStato LeggiSenzaBloccarsi(const std::string& percorso, size_t limite, Collegamenti c,
                                bool& bloccato)
{
    auto lettura =
        std::async(std::launch::async, [&] { return LeggiFileDiStato(percorso, limite, c); });
    bloccato = false;
    while (lettura.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        bloccato = true;
        const int fd = ::open(percorso.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    }
    return lettura.get();
}

struct Caso {
    const char* nome;
    // Makes "file" in the folder (and whatever it needs beside it).
    std::function<void(const CartellaTemporanea&)> prepara;
    Collegamenti collegamenti;
    size_t limite;
    EsitoStato atteso;
    const char* dati; // when Letto
    mode_t tipo;      // when NonRegolare
    bool soloRoot = false;
    bool nonRoot = false;
    const char* relativo = "file"; // what is read, in the folder
};

void PrintTo(const Caso& c, std::ostream* os)
{
    *os << c.nome;
}

const auto R = Collegamenti::Rifiutati;
const auto S = Collegamenti::Seguiti;

const Caso Casi[] = {
    {"regolare", [](auto& d) { ScriviFile(d / "file", "abc\n"); }, R, 16, EsitoStato::Letto,
     "abc\n", 0},
    {"vuoto", [](auto& d) { ScriviFile(d / "file", ""); }, R, 16, EsitoStato::Letto, "", 0},
    {"al_limite", [](auto& d) { ScriviFile(d / "file", std::string(16, 'x')); }, R, 16,
     EsitoStato::Letto, "xxxxxxxxxxxxxxxx", 0},
    {"oltre_il_limite", [](auto& d) { ScriviFile(d / "file", std::string(17, 'x')); }, R, 16,
     EsitoStato::TroppoGrande, "", 0},
    {"enorme",
     [](auto& d) {
         ScriviFile(d / "file", "");
         ASSERT_EQ(::truncate((d / "file").c_str(), off_t{50} << 20), 0);
     },
     R, 4096, EsitoStato::TroppoGrande, "", 0},
    {"mancante", [](auto&) {}, R, 16, EsitoStato::Mancante, "", 0},
    {"fifo", [](auto& d) { Fifo(d / "file"); }, R, 16, EsitoStato::NonRegolare, "", S_IFIFO},
    {"fifo_collegamenti_seguiti", [](auto& d) { Fifo(d / "file"); }, S, 16, EsitoStato::NonRegolare,
     "", S_IFIFO},
    {"cartella", [](auto& d) { ASSERT_EQ(::mkdir((d / "file").c_str(), 0700), 0); }, R, 16,
     EsitoStato::NonRegolare, "", S_IFDIR},
    {"socket", [](auto& d) { Presa(d / "file"); }, R, 16, EsitoStato::NonRegolare, "", S_IFSOCK},
    {"collegamento_rifiutato",
     [](auto& d) {
         ScriviFile(d / "vero", "abc");
         Collega(d / "vero", d / "file");
     },
     R, 16, EsitoStato::NonRegolare, "", S_IFLNK},
    {"collegamento_seguito",
     [](auto& d) {
         ScriviFile(d / "vero", "abc");
         Collega("vero", d / "file");
     },
     S, 16, EsitoStato::Letto, "abc", 0},
    {"collegamento_seguito_a_una_fifo",
     [](auto& d) {
         Fifo(d / "tubo");
         Collega(d / "tubo", d / "file");
     },
     S, 16, EsitoStato::NonRegolare, "", S_IFIFO},
    {"collegamento_pendente", [](auto& d) { Collega(d / "niente", d / "file"); }, S, 16,
     EsitoStato::Mancante, "", 0},
    {"file_al_posto_di_una_cartella_del_percorso", [](auto& d) { ScriviFile(d / "sopra", ""); }, R,
     16, EsitoStato::Errore, "", 0, false, false, "sopra/file"},
    {"di_un_altro_utente",
     [](auto& d) {
         ScriviFile(d / "file", "abc");
         DiNessuno(d / "file");
     },
     R, 16, EsitoStato::AltroUtente, "", 0, true},
    {"collegamento_seguito_a_un_file_di_un_altro_utente",
     [](auto& d) {
         ScriviFile(d / "vero", "abc");
         DiNessuno(d / "vero");
         Collega(d / "vero", d / "file");
     },
     S, 16, EsitoStato::AltroUtente, "", 0, true},
    {"senza_permesso_di_lettura",
     [](auto& d) {
         ScriviFile(d / "file", "abc");
         ASSERT_EQ(::chmod((d / "file").c_str(), 0), 0);
     },
     R, 16, EsitoStato::Errore, "", 0, false, true},
};

class LetturaDiStato : public ::testing::TestWithParam<Caso>
{
};

TEST_P(LetturaDiStato, EsitoEContenuto)
{
    const Caso& c = GetParam();
    if (c.soloRoot && ::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    if (c.nonRoot && ::geteuid() == 0)
        GTEST_SKIP() << "root reads whatever the permission bits say";
    CartellaTemporanea d;
    c.prepara(d);
    const std::string percorso = d / c.relativo;
    bool bloccato = false;
    const FileDiStato r = LeggiSenzaBloccarsi(percorso, c.limite, c.collegamenti, bloccato);
    EXPECT_FALSE(bloccato) << "the read blocked";
    EXPECT_EQ(r.esito, c.atteso) << r.descrizione(c.limite);
    if (c.atteso == EsitoStato::Letto) {
        EXPECT_EQ(r.dati, c.dati);
    } else {
        EXPECT_TRUE(r.dati.empty()) << r.dati.size() << " bytes kept of a refused file";
    }
    if (c.atteso == EsitoStato::NonRegolare) {
        EXPECT_EQ(r.tipo, c.tipo);
    }
    if (c.atteso == EsitoStato::Errore) {
        EXPECT_NE(r.errore, 0);
    }

    // The check alone says the same, and reads nothing.
    const FileDiStato controllo = ControllaFileDiStato(percorso, c.limite, c.collegamenti);
    EXPECT_EQ(controllo.esito, c.atteso);
    EXPECT_TRUE(controllo.dati.empty());

    // And so does the read by name in the open folder.
    const int cartella = ::open(d.percorso().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(cartella, 0);
    const FileDiStato dentro = LeggiFileDiStato(cartella, c.relativo, c.limite, c.collegamenti);
    ::close(cartella);
    EXPECT_EQ(dentro.esito, c.atteso);
    EXPECT_EQ(dentro.dati, r.dati);
}

INSTANTIATE_TEST_SUITE_P(FileDiStato, LetturaDiStato, ::testing::ValuesIn(Casi),
                         [](const ::testing::TestParamInfo<Caso>& i) { return i.param.nome; });

// The files of /proc say they are empty and hold more: the limit holds while reading.
TEST(LetturaDiStatoProc, DimensioneCheMente)
{
    struct stat st = {};
    ASSERT_EQ(::stat("/proc/self/status", &st), 0);
    ASSERT_EQ(st.st_size, 0);
    const FileDiStato poco = LeggiFileDiStato("/proc/self/status", 64, Collegamenti::Rifiutati);
    EXPECT_EQ(poco.esito, EsitoStato::TroppoGrande);
    EXPECT_TRUE(poco.dati.empty());
    const FileDiStato tutto =
        LeggiFileDiStato("/proc/self/status", size_t{1} << 20, Collegamenti::Rifiutati);
    ASSERT_EQ(tutto.esito, EsitoStato::Letto);
    EXPECT_GT(tutto.dati.size(), 64u);
    EXPECT_NE(tutto.dati.find("Pid:"), std::string::npos);
}

TEST(LetturaDiStatoDescrizione, DiceCheCosa)
{
    FileDiStato f;
    f.esito = EsitoStato::NonRegolare;
    f.tipo = S_IFIFO;
    EXPECT_EQ(f.descrizione(16), "non \xC3\xA8 un file regolare ma una FIFO");
    f.esito = EsitoStato::TroppoGrande;
    EXPECT_EQ(f.descrizione(4096), "supera il limite di 4 KiB");
    EXPECT_EQ(f.descrizione(size_t{16} << 20), "supera il limite di 16 MiB");
    EXPECT_EQ(f.descrizione(17), "supera il limite di 17 byte");
    f.esito = EsitoStato::Errore;
    f.errore = EACCES;
    EXPECT_EQ(f.descrizione(16), "permesso negato");
    f.esito = EsitoStato::AltroUtente;
    EXPECT_EQ(f.descrizione(16), "appartiene a un altro utente");
}

struct CasoCartella {
    const char* nome;
    std::function<void(const CartellaTemporanea&)> prepara;
    EsitoStato atteso;
    bool soloRoot = false;
};

void PrintTo(const CasoCartella& c, std::ostream* os)
{
    *os << c.nome;
}

const CasoCartella CasiCartella[] = {
    {"cartella", [](auto& d) { ASSERT_EQ(::mkdir((d / "stato").c_str(), 0700), 0); },
     EsitoStato::Letto},
    {"mancante", [](auto&) {}, EsitoStato::Mancante},
    {"file", [](auto& d) { ScriviFile(d / "stato", ""); }, EsitoStato::NonRegolare},
    {"collegamento_a_una_cartella",
     [](auto& d) {
         ASSERT_EQ(::mkdir((d / "vera").c_str(), 0700), 0);
         Collega(d / "vera", d / "stato");
     },
     EsitoStato::NonRegolare},
    {"fifo", [](auto& d) { Fifo(d / "stato"); }, EsitoStato::NonRegolare},
    {"di_un_altro_utente",
     [](auto& d) {
         ASSERT_EQ(::mkdir((d / "stato").c_str(), 0700), 0);
         DiNessuno(d / "stato");
     },
     EsitoStato::AltroUtente, true},
};

class CartellaDiStato : public ::testing::TestWithParam<CasoCartella>
{
};

TEST_P(CartellaDiStato, SoloLaCartellaDellUtente)
{
    const CasoCartella& c = GetParam();
    if (c.soloRoot && ::geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder to another user";
    CartellaTemporanea d;
    c.prepara(d);
    EsitoStato esito = EsitoStato::Errore;
    int errore = -1;
    const int fd = ApriCartellaDiStato(d / "stato", &esito, &errore);
    EXPECT_EQ(esito, c.atteso);
    if (c.atteso == EsitoStato::Letto) {
        ASSERT_GE(fd, 0);
        EXPECT_EQ(errore, 0);
        ScriviFile(d / "stato/dentro", "x");
        EXPECT_EQ(LeggiFileDiStato(fd, "dentro", 4, Collegamenti::Rifiutati).dati, "x");
        ::close(fd);
    } else {
        EXPECT_EQ(fd, -1);
    }
}

INSTANTIATE_TEST_SUITE_P(FileDiStato, CartellaDiStato, ::testing::ValuesIn(CasiCartella),
                         [](const ::testing::TestParamInfo<CasoCartella>& i) {
                             return i.param.nome;
                         });

} // namespace
} // namespace vendrisa
