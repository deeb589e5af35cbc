#include "impronta.h"

#include "file_sicuro.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vendrisa
{

namespace
{

constexpr uint64_t InizioFnv = 14695981039346656037ull;
constexpr uint64_t PrimoFnv = 1099511628211ull;

uint64_t Prosegui(uint64_t h, std::string_view dati)
{
    for (const char c : dati) {
        h ^= static_cast<unsigned char>(c);
        h *= PrimoFnv;
    }
    return h;
}

ImprontaFile DaStat(const struct stat& st)
{
    ImprontaFile i;
    i.esiste = true;
    i.dispositivo = st.st_dev;
    i.inode = st.st_ino;
    i.dimensione = st.st_size;
    i.modifica = st.st_mtim;
    return i;
}

} // namespace

uint64_t HashByte(std::string_view dati)
{
    return Prosegui(InizioFnv, dati);
}

ImprontaFile ImprontaConDati(const std::string& nomeFile, std::string_view dati)
{
    struct stat st = {};
    if (::stat(nomeFile.c_str(), &st) != 0)
        return {};
    ImprontaFile i = DaStat(st);
    i.hashNoto = true;
    i.hash = HashByte(dati);
    return i;
}

ImprontaFile ImprontaAttuale(const std::string& nomeFile)
{
    struct stat st = {};
    if (::stat(nomeFile.c_str(), &st) != 0) {
        // Gone, or beyond a folder that is gone; anything else (a folder that may not be
        // searched) still names something that may be another program's card.
        if (errno == ENOENT || errno == ENOTDIR)
            return {};
        ImprontaFile i;
        i.esiste = true;
        return i;
    }
    ImprontaFile i = DaStat(st);
    if (!S_ISREG(st.st_mode))
        return i;
    // Without O_NONBLOCK a FIFO swapped in after the stat would block the open.
    const int fd = ::open(nomeFile.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return i;
    struct stat aperto = {};
    if (::fstat(fd, &aperto) != 0 || !S_ISREG(aperto.st_mode)) {
        ::close(fd);
        return i;
    }
    i = DaStat(aperto);
    uint64_t h = InizioFnv;
    size_t totale = 0;
    char buf[65536];
    bool letta = true;
    while (totale < LimiteFile) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            letta = false;
            break;
        }
        if (n == 0)
            break;
        h = Prosegui(h, std::string_view(buf, static_cast<size_t>(n)));
        totale += static_cast<size_t>(n);
    }
    ::close(fd);
    i.hashNoto = letta;
    i.hash = h;
    return i;
}

bool CambiatoDa(const ImprontaFile& ricordata, const ImprontaFile& attuale)
{
    if (!attuale.esiste)
        return false;
    if (!ricordata.esiste)
        return true; // a file appeared where we left none
    if (attuale.dispositivo != ricordata.dispositivo || attuale.inode != ricordata.inode ||
        attuale.dimensione != ricordata.dimensione ||
        attuale.modifica.tv_sec != ricordata.modifica.tv_sec ||
        attuale.modifica.tv_nsec != ricordata.modifica.tv_nsec)
        return true;
    return attuale.hashNoto && ricordata.hashNoto && attuale.hash != ricordata.hash;
}

} // namespace vendrisa
