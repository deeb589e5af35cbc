#include "impronta.h"

#include "file_sicuro.h"

#include <fcntl.h>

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

// The system's own operations, whatever a test put in place of the current ones: the
// fingerprint looks at the file as it is.
OperazioniDiSistema& Sistema()
{
    static OperazioniDiSistema op;
    return op;
}

ImprontaFile DaStat(const StatoFile& st)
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
    StatoFile st = {};
    if (Sistema().stato(nomeFile, st) != 0)
        return {};
    ImprontaFile i = DaStat(st);
    i.hashNoto = true;
    i.hash = HashByte(dati);
    return i;
}

ImprontaFile ImprontaAttuale(const std::string& nomeFile)
{
    OperazioniFile& op = Sistema();
    StatoFile st = {};
    if (const int e = op.stato(nomeFile, st)) {
        // Gone, or beyond a folder that is gone; anything else (a folder that may not be
        // searched) still names something that may be another program's card.
        if (e == ENOENT || e == ENOTDIR)
            return {};
        ImprontaFile i;
        i.esiste = true;
        return i;
    }
    ImprontaFile i = DaStat(st);
    if (!S_ISREG(st.st_mode))
        return i;
    // Without O_NONBLOCK a FIFO swapped in after the stat would block the open.
    int fd = -1;
    if (op.apri(nomeFile, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0, fd) != 0)
        return i;
    StatoFile aperto = {};
    if (op.statoFd(fd, aperto) != 0 || !S_ISREG(aperto.st_mode)) {
        op.chiudi(fd);
        return i;
    }
    i = DaStat(aperto);
    uint64_t h = InizioFnv;
    size_t totale = 0;
    char buf[65536];
    bool letta = true;
    while (totale < LimiteFile) {
        size_t n = 0;
        if (const int e = op.leggi(fd, buf, sizeof buf, n)) {
            if (e == EINTR)
                continue;
            letta = false;
            break;
        }
        if (n == 0)
            break;
        h = Prosegui(h, std::string_view(buf, n));
        totale += n;
    }
    op.chiudi(fd);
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
