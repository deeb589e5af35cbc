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

// Points XDG_CACHE_HOME (where the in-place save keeps its copies) at a folder of the test
// for one scope; the folder itself is made by the save when it needs it.
class CacheTemporanea
{
public:
    explicit CacheTemporanea(const std::string& cartella)
    {
        if (const char* v = std::getenv("XDG_CACHE_HOME")) {
            vecchia_ = v;
            cera_ = true;
        }
        ::setenv("XDG_CACHE_HOME", cartella.c_str(), 1);
    }
    ~CacheTemporanea()
    {
        if (cera_)
            ::setenv("XDG_CACHE_HOME", vecchia_.c_str(), 1);
        else
            ::unsetenv("XDG_CACHE_HOME");
    }
    CacheTemporanea(const CacheTemporanea&) = delete;
    CacheTemporanea& operator=(const CacheTemporanea&) = delete;

private:
    std::string vecchia_;
    bool cera_ = false;
};

// Dies (throws past the save, which then cleans nothing up, as after SIGKILL) once the Nth
// byte count of writing to the card has been written: the card is torn and the copy stays.
class MorteAMeta : public OperazioniPosix
{
public:
    struct Morto {
    };
    explicit MorteAMeta(std::string scheda) : scheda_(std::move(scheda)) {}
    int apri(const std::string& percorso, int flag, mode_t modo, int& fd) override
    {
        const int e = OperazioniPosix::apri(percorso, flag, modo, fd);
        if (e == 0 && percorso == scheda_ && (flag & O_ACCMODE) == O_RDWR)
            fdScheda_ = fd;
        return e;
    }
    int scrivi(int fd, const char* buf, size_t n, size_t& scritti) override
    {
        if (fd != fdScheda_ || !vivo)
            return OperazioniPosix::scrivi(fd, buf, n, scritti);
        vivo = false;
        OperazioniPosix::scrivi(fd, buf, n / 2, scritti);
        throw Morto{};
    }
    bool vivo = true;

private:
    std::string scheda_;
    int fdScheda_ = -1;
};

} // namespace vendrisa::test
