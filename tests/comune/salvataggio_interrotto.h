#pragma once
// A save killed half-way through an in-place write, made on purpose: the copy of the old card
// stays in the cache folder and the card is torn, as after SIGKILL.

#include "card/file_sicuro.h"

#include <fcntl.h>

#include <cstdlib>
#include <string>
#include <utility>

namespace vendrisa::test
{

// Points the variable that names the cache folder (where the in-place save keeps its copies)
// at a folder of the test for one scope: XDG_CACHE_HOME, or LOCALAPPDATA on Windows. The
// folder itself is made by the save when it needs it.
class CacheTemporanea
{
public:
    explicit CacheTemporanea(const std::string& cartella)
    {
        if (const char* v = std::getenv(kVariabile)) {
            vecchia_ = v;
            cera_ = true;
        }
        imposta(cartella.c_str());
    }
    ~CacheTemporanea() { imposta(cera_ ? vecchia_.c_str() : nullptr); }
    CacheTemporanea(const CacheTemporanea&) = delete;
    CacheTemporanea& operator=(const CacheTemporanea&) = delete;

private:
#ifdef _WIN32
    static constexpr const char* kVariabile = "LOCALAPPDATA";
    static void imposta(const char* valore)
    {
        ::_putenv_s(kVariabile, valore ? valore : "");
    }
#else
    static constexpr const char* kVariabile = "XDG_CACHE_HOME";
    static void imposta(const char* valore)
    {
        if (valore)
            ::setenv(kVariabile, valore, 1);
        else
            ::unsetenv(kVariabile);
    }
#endif
    std::string vecchia_;
    bool cera_ = false;
};

// Dies (throws past the save, which then cleans nothing up, as after SIGKILL) once the Nth
// byte count of writing to the card has been written: the card is torn and the copy stays.
class MorteAMeta : public OperazioniDiSistema
{
public:
    struct Morto {
    };
    explicit MorteAMeta(std::string scheda) : scheda_(std::move(scheda)) {}
    int apri(const std::string& percorso, int flag, mode_t modo, int& fd) override
    {
        const int e = OperazioniDiSistema::apri(percorso, flag, modo, fd);
        if (e == 0 && percorso == scheda_ && (flag & O_ACCMODE) == O_RDWR)
            fdScheda_ = fd;
        return e;
    }
    int scrivi(int fd, const char* buf, size_t n, size_t& scritti) override
    {
        if (fd != fdScheda_ || !vivo)
            return OperazioniDiSistema::scrivi(fd, buf, n, scritti);
        vivo = false;
        OperazioniDiSistema::scrivi(fd, buf, n / 2, scritti);
        throw Morto{};
    }
    bool vivo = true;

private:
    std::string scheda_;
    int fdScheda_ = -1;
};

} // namespace vendrisa::test
