// Peak memory of printing many cards into one PDF, as vd4 pdf does it (each card read, given
// its display lines, added, one bookmark per card): the PDF kept in memory and then written,
// against the PDF handed to the file as it is written. Each run is a child process, so that
// its peak resident memory is its own; a third child prints one card, for the part of the
// peak that does not depend on the cards. The two PDFs must be the same bytes.
//
//   bench_pdf_memoria CARTELLA_DI_SCHEDE [CARTELLA_DI_USCITA]

#include "card/cp1252.h"
#include "card/formato.h"
#include "print/qt/righe_memo.h"
#include "print/qt/stampa_qt.h"

#include <QGuiApplication>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using namespace vendrisa;

class UscitaFile : public UscitaPdf
{
public:
    explicit UscitaFile(const std::string& nome) : f_(std::fopen(nome.c_str(), "wb"))
    {
        if (!f_)
            throw std::runtime_error("cannot write " + nome);
    }
    ~UscitaFile() override
    {
        if (f_)
            std::fclose(f_);
    }
    UscitaFile(const UscitaFile&) = delete;
    UscitaFile& operator=(const UscitaFile&) = delete;
    void Scrivi(std::string_view byte) override
    {
        if (std::fwrite(byte.data(), 1, byte.size(), f_) != byte.size())
            throw std::runtime_error("write failed");
    }
    void Chiudi()
    {
        const int esito = std::fclose(f_);
        f_ = nullptr;
        if (esito != 0)
            throw std::runtime_error("close failed");
    }

private:
    std::FILE* f_;
};

enum class Modo { InMemoria, InUscita };

// The print-out of the cards into uscita, in the child.
int Stampa(const std::vector<std::string>& schede, Modo modo, const std::string& uscita)
{
    static int argc = 1;
    static char nome[] = "bench_pdf_memoria";
    static char* argv[] = {nome, nullptr};
    QGuiApplication app(argc, argv);
    try {
        UscitaFile file(uscita);
        std::optional<DocumentoPdf> d;
        if (modo == Modo::InUscita)
            d.emplace(file, nullptr);
        else
            d.emplace(nullptr);
        DocumentoPdf& documento = *d;
        std::vector<SegnalibroPdf> indice;
        for (const std::string& s : schede) {
            const RisultatoLettura l = LeggiScheda(s);
            if (!l.ok())
                throw std::runtime_error(s + ": not a valid card");
            indice.push_back({documento.Pagine(), Cp1252aUtf8(l.scheda.valore(Campo::ETitolo)) +
                                                      " \xE2\x80\x94 " +
                                                      Cp1252aUtf8(l.scheda.valore(Campo::ENomes))});
            documento.Aggiungi(SchedaDopoApertura(l.scheda));
        }
        const std::string pdf = documento.Chiudi("Schede di documentazione", indice);
        file.Scrivi(pdf);
        file.Chiudi();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

struct Misura {
    double secondi = 0;
    long piccoKiB = 0;
    bool ok = false;
};

Misura InFiglio(const std::vector<std::string>& schede, Modo modo, const std::string& uscita)
{
    std::fflush(nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0)
        _exit(Stampa(schede, modo, uscita));
    int stato = 0;
    struct rusage uso = {};
    wait4(pid, &stato, 0, &uso);
    const auto t1 = std::chrono::steady_clock::now();
    return {std::chrono::duration<double>(t1 - t0).count(), uso.ru_maxrss,
            WIFEXITED(stato) && WEXITSTATUS(stato) == 0};
}

long Dimensione(const std::string& nome)
{
    std::FILE* f = std::fopen(nome.c_str(), "rb");
    if (!f)
        return -1;
    std::fseek(f, 0, SEEK_END);
    const long n = std::ftell(f);
    std::fclose(f);
    return n;
}

bool StessiByte(const std::string& a, const std::string& b)
{
    std::FILE* fa = std::fopen(a.c_str(), "rb");
    std::FILE* fb = std::fopen(b.c_str(), "rb");
    bool uguali = fa && fb;
    std::vector<char> ba(1 << 16), bb(1 << 16);
    while (uguali) {
        const size_t na = std::fread(ba.data(), 1, ba.size(), fa);
        const size_t nb = std::fread(bb.data(), 1, bb.size(), fb);
        uguali = na == nb && std::equal(ba.begin(), ba.begin() + static_cast<long>(na), bb.begin());
        if (na == 0)
            break;
    }
    if (fa)
        std::fclose(fa);
    if (fb)
        std::fclose(fb);
    return uguali;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "uso: %s CARTELLA_DI_SCHEDE [CARTELLA_DI_USCITA]\n", argv[0]);
        return 2;
    }
    const std::string cartella = argv[1];
    std::string dove = argc > 2 ? argv[2] : "";
    if (dove.empty()) {
        const char* t = std::getenv("TMPDIR");
        dove = t && *t ? t : "/tmp";
    }
    std::vector<std::string> schede;
    if (DIR* d = opendir(cartella.c_str())) {
        while (const dirent* v = readdir(d)) {
            const std::string n = v->d_name;
            if (n.size() > 4 && n.compare(n.size() - 4, 4, ".vd4") == 0)
                schede.push_back(cartella + "/" + n);
        }
        closedir(d);
    }
    std::sort(schede.begin(), schede.end());
    if (schede.empty()) {
        std::fprintf(stderr, "no .vd4 files in %s\n", cartella.c_str());
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    const std::string radice = dove + "/bench_pdf_memoria." + std::to_string(getpid());
    const std::string inMemoria = radice + ".memoria.pdf";
    const std::string inUscita = radice + ".uscita.pdf";
    const std::string una = radice + ".una.pdf";
    const Misura base = InFiglio({schede.front()}, Modo::InUscita, una);
    const Misura m = InFiglio(schede, Modo::InMemoria, inMemoria);
    const Misura u = InFiglio(schede, Modo::InUscita, inUscita);
    const long byte = Dimensione(inMemoria);
    const bool uguali = m.ok && u.ok && StessiByte(inMemoria, inUscita);
    std::remove(una.c_str());
    std::remove(inMemoria.c_str());
    std::remove(inUscita.c_str());
    if (!base.ok || !uguali) {
        std::fprintf(stderr, "the runs failed, or their PDFs differ\n");
        return 1;
    }

    const double mib = 1024.0;
    std::printf("%zu cards, PDF of %ld bytes (%.1f MiB), the same from both runs\n", schede.size(),
                byte, byte / mib / mib);
    std::printf("one card (the fixed part):  peak RSS %6.1f MiB\n", base.piccoKiB / mib);
    std::printf("kept in memory, then written: peak RSS %6.1f MiB, %.2f s\n", m.piccoKiB / mib,
                m.secondi);
    std::printf("written as it goes:           peak RSS %6.1f MiB, %.2f s\n", u.piccoKiB / mib,
                u.secondi);
    std::printf("ratio in memory / as it goes: %.2f; above the fixed part %.1f / %.1f MiB = %.1f\n",
                double(m.piccoKiB) / double(u.piccoKiB), (m.piccoKiB - base.piccoKiB) / mib,
                (u.piccoKiB - base.piccoKiB) / mib,
                double(m.piccoKiB - base.piccoKiB) /
                    double(std::max(1L, u.piccoKiB - base.piccoKiB)));
    return 0;
}
