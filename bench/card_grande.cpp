// Reads a card file whose description is one line of SIZE megabytes (default 200) and
// reports the time and the peak resident memory, next to a plain read of the same file.
// Each measurement runs in a child process so that its peak memory is its own.
//
//   bench_card_grande [MEGABYTE] [FOLDER]

#include "card/file_sicuro.h"
#include "card/formato.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

using namespace vendrisa;

void scriviFile(const std::string& nome, size_t byteMemo)
{
    // Written in pieces: the program's own memory must not hold the whole file.
    std::FILE* f = std::fopen(nome.c_str(), "wb");
    if (!f) {
        std::perror(nome.c_str());
        std::exit(2);
    }
    std::string testa = SerializzaScheda(Scheda{});
    testa.resize(testa.find("0 MDescriz"));
    std::fputs(testa.c_str(), f);
    std::fprintf(f, "1 MDescriz\r\n");
    std::string pezzo(1 << 20, 'x');
    for (size_t i = 0; i < pezzo.size(); i += 61)
        pezzo[i] = ' ';
    for (size_t fatti = 0; fatti < byteMemo; fatti += pezzo.size())
        std::fwrite(pezzo.data(), 1, std::min(pezzo.size(), byteMemo - fatti), f);
    std::fputs("\r\n0 MHardware\r\n0 MCommenti\r\n<FINE>\r\n", f);
    if (std::fclose(f) != 0) {
        std::perror(nome.c_str());
        std::exit(2);
    }
}

struct Misura {
    double secondi;
    long piccoKiB;
    int esito;
};

// Runs lavoro() in a child; its time, peak RSS and exit status.
template <typename F> Misura inFiglio(F lavoro)
{
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0)
        _exit(lavoro());
    int stato = 0;
    struct rusage uso = {};
    wait4(pid, &stato, 0, &uso);
    const auto t1 = std::chrono::steady_clock::now();
    return {std::chrono::duration<double>(t1 - t0).count(), uso.ru_maxrss,
            WIFEXITED(stato) ? WEXITSTATUS(stato) : 100};
}

} // namespace

int main(int argc, char** argv)
{
    const size_t mb = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200;
    std::string cartella = argc > 2 ? argv[2] : "";
    if (cartella.empty()) {
        const char* t = std::getenv("TMPDIR");
        cartella = t && *t ? t : "/tmp";
    }
    const std::string nome = cartella + "/bench_card_grande." + std::to_string(getpid()) + ".vd4";
    const size_t byteMemo = mb * 1000 * 1000;
    scriviFile(nome, byteMemo);

    const Misura semplice = inFiglio([&] {
        const std::string dati = LeggiFileIntero(nome);
        return std::memchr(dati.data(), '\x1a', dati.size()) ? 1 : 0;
    });
    const Misura lettura = inFiglio([&] {
        const RisultatoLettura r = LeggiScheda(nome);
        return r.ok() && r.scheda.righe(Campo::MDescriz).size() == 1 &&
                       r.scheda.righe(Campo::MDescriz)[0].size() == byteMemo
                   ? 0
                   : 1;
    });
    std::remove(nome.c_str());

    const double mib = double(byteMemo) / (1024.0 * 1024.0);
    std::printf("memo line: %zu bytes (%.1f MiB)\n", byteMemo, mib);
    std::printf("plain read + scan: %.3f s, peak RSS %.1f MiB\n", semplice.secondi,
                semplice.piccoKiB / 1024.0);
    std::printf("LeggiScheda:       %.3f s, peak RSS %.1f MiB (%.2fx the line), %.2fx the time\n",
                lettura.secondi, lettura.piccoKiB / 1024.0, lettura.piccoKiB / 1024.0 / mib,
                lettura.secondi / semplice.secondi);
    if (semplice.esito != 0 || lettura.esito != 0) {
        std::fprintf(stderr, "the card did not read back as written\n");
        return 1;
    }
    return 0;
}
