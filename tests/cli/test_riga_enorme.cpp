// A JSON line past the reader's bound, through a pipe into the built vd4 make and make -d:
// refused while it is read, in an address space too small to hold it whole, and the lines
// after it still made into cards.
#include "file_di_prova.h"
#include "prove_lunghe.h"

#include "card/file_sicuro.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <set>
#include <string>
#include <vector>

extern char** environ;

namespace vendrisa
{
namespace
{

using test::CartellaTemporanea;
using test::LeggiFile;

// Generous for a line held up to the bound (256 MiB, 384 MiB at the last growth, beside the
// program's own 75 MB), too small for a line read whole (twice its size at a string's growth).
constexpr rlim_t SpazioIndirizzi = rlim_t{600} << 20;

// A card line whose memo is a string of more bytes than the bound allows.
struct Parte {
    std::string testo;
    std::size_t ripetizioni = 0; // of a 'x', after testo
    std::string dopo;
};

struct Esito {
    int codice = -1;
    std::string out;
    std::string err;
};

// Runs vd4 with argomenti, its input written through a pipe as it is read, its home and XDG
// folders in casa, its address space limited (not under the sanitizer, which needs it all).
Esito Vd4(const CartellaTemporanea& casa, const std::vector<std::string>& argomenti,
          const std::vector<Parte>& ingresso)
{
    std::vector<std::string> ambiente;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("HOME=", 0) != 0 && v.rfind("XDG_", 0) != 0)
            ambiente.push_back(v);
    }
    ambiente.push_back("HOME=" + casa.percorso());
    for (const char* nome : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                             "XDG_RUNTIME_DIR"}) {
        const std::string cartella = casa / nome;
        ::mkdir(cartella.c_str(), 0700);
        ambiente.push_back(std::string(nome) + "=" + cartella);
    }
    std::vector<char*> envp;
    for (std::string& v : ambiente)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<std::string> a = {VD4_BINARIO};
    a.insert(a.end(), argomenti.begin(), argomenti.end());
    std::vector<char*> argv;
    for (std::string& v : a)
        argv.push_back(v.data());
    argv.push_back(nullptr);
    const std::string out = casa / "out.txt";
    const std::string err = casa / "err.txt";

    int tubo[2];
    if (::pipe(tubo) != 0)
        return {};
    const pid_t figlio = ::fork();
    if (figlio == 0) {
#ifndef VENDRISA_CON_SANITIZER
        const struct rlimit limite = {SpazioIndirizzi, SpazioIndirizzi};
        if (::setrlimit(RLIMIT_AS, &limite) != 0)
            ::_exit(120);
#endif
        const int fo = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int fe = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fo < 0 || fe < 0 || ::dup2(tubo[0], 0) < 0 || ::dup2(fo, 1) < 0 || ::dup2(fe, 2) < 0)
            ::_exit(121);
        ::close(tubo[0]);
        ::close(tubo[1]);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(122);
    }
    ::close(tubo[0]);
    if (figlio < 0) {
        ::close(tubo[1]);
        return {};
    }
    // vd4 make stops reading at the bound: the rest meets a closed pipe.
    std::signal(SIGPIPE, SIG_IGN);
    const std::string blocco(1 << 20, 'x');
    auto scrivi = [&](const char* d, std::size_t n) {
        while (n > 0) {
            const ssize_t s = ::write(tubo[1], d, n);
            if (s < 0 && errno == EINTR)
                continue;
            if (s <= 0)
                return false;
            d += s;
            n -= static_cast<std::size_t>(s);
        }
        return true;
    };
    for (const Parte& p : ingresso) {
        if (!scrivi(p.testo.data(), p.testo.size()))
            break;
        bool aperto = true;
        for (std::size_t fatti = 0; aperto && fatti < p.ripetizioni; fatti += blocco.size())
            aperto = scrivi(blocco.data(), std::min(blocco.size(), p.ripetizioni - fatti));
        if (!aperto || !scrivi(p.dopo.data(), p.dopo.size()))
            break;
    }
    ::close(tubo[1]);
    int stato = 0;
    while (::waitpid(figlio, &stato, 0) < 0 && errno == EINTR) {
    }
    Esito e;
    e.codice = WIFEXITED(stato) ? WEXITSTATUS(stato) : 128 + WTERMSIG(stato);
    e.out = LeggiFile(out);
    e.err = LeggiFile(err);
    return e;
}

const std::size_t OltreIlLimite = LimiteFile + (1 << 20);

TEST(RigaEnorme, MakeLaRifiutaMentreLaLegge)
{
    CartellaTemporanea dir;
    const std::string uscita = dir / "grande.vd4";
    const Esito e = Vd4(dir, {"make", uscita},
                        {{"{\"ETitolo\":\"Prova\",\"MDescriz\":[\"", OltreIlLimite, "\"]}\n"}});
    EXPECT_EQ(e.codice, 1) << e.err;
    EXPECT_EQ(e.err, "vd4 make: JSON troppo grande: supera il limite di 256 MB\n"
                     "vd4 make: scheda non scritta, " +
                         uscita + " non è stato toccato\n");
    EXPECT_FALSE(std::ifstream(uscita).good());
}

TEST(RigaEnorme, MakeCartellaLaSaltaELeggeLeAltre)
{
    CartellaTemporanea dir;
    const std::string cartella = dir / "schede";
    const Esito e = Vd4(dir, {"make", "-d", cartella},
                        {{"{\"ETitolo\":\"prima\"}\n{\"MDescriz\":[\"", OltreIlLimite, "\"]}\n"},
                         {"{\"ETitolo\":\"dopo\"}\n{\"EAltri\":\"", OltreIlLimite, "\"}"}});
    EXPECT_EQ(e.codice, 1) << e.err;
    EXPECT_EQ(e.out, "riga 1: scheda-00001.vd4\nriga 3: scheda-00003.vd4\n");
    EXPECT_EQ(e.err, "riga 2: JSON troppo grande: supera il limite di 256 MB\n"
                     "riga 2: scheda non scritta\n"
                     "riga 4: JSON troppo grande: supera il limite di 256 MB\n"
                     "riga 4: scheda non scritta\n");
    EXPECT_NE(LeggiFile(cartella + "/scheda-00001.vd4").find("prima"), std::string::npos);
    EXPECT_NE(LeggiFile(cartella + "/scheda-00003.vd4").find("dopo"), std::string::npos);
    EXPECT_EQ(test::VociDi(cartella),
              (std::set<std::string>{"scheda-00001.vd4", "scheda-00003.vd4"}));
}

} // namespace
} // namespace vendrisa
