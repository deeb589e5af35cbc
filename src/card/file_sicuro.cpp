#include "file_sicuro.h"

#include "errore_io.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <random>

namespace vendrisa
{

// ---- POSIX operations -------------------------------------------------------------------

int OperazioniPosix::statoLink(const std::string& percorso, struct stat& st)
{
    return ::lstat(percorso.c_str(), &st) == 0 ? 0 : errno;
}

int OperazioniPosix::leggiLink(const std::string& percorso, std::string& destinazione)
{
    std::string buf(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink(percorso.c_str(), &buf[0], buf.size());
        if (n < 0)
            return errno;
        if (static_cast<size_t>(n) < buf.size()) {
            buf.resize(static_cast<size_t>(n));
            destinazione = std::move(buf);
            return 0;
        }
        buf.resize(buf.size() * 2);
    }
}

int OperazioniPosix::stato(const std::string& percorso, struct stat& st)
{
    return ::stat(percorso.c_str(), &st) == 0 ? 0 : errno;
}

int OperazioniPosix::apri(const std::string& percorso, int flag, mode_t modo, int& fd)
{
    do {
        fd = ::open(percorso.c_str(), flag, modo);
    } while (fd < 0 && errno == EINTR);
    return fd >= 0 ? 0 : errno;
}

int OperazioniPosix::statoFd(int fd, struct stat& st)
{
    return ::fstat(fd, &st) == 0 ? 0 : errno;
}

int OperazioniPosix::leggi(int fd, char* buf, size_t n, size_t& letti)
{
    ssize_t r;
    do {
        r = ::read(fd, buf, n);
    } while (r < 0 && errno == EINTR);
    if (r < 0)
        return errno;
    letti = static_cast<size_t>(r);
    return 0;
}

int OperazioniPosix::scrivi(int fd, const char* buf, size_t n, size_t& scritti)
{
    ssize_t r;
    do {
        r = ::write(fd, buf, n);
    } while (r < 0 && errno == EINTR);
    if (r < 0)
        return errno;
    scritti = static_cast<size_t>(r);
    return 0;
}

int OperazioniPosix::sincronizza(int fd)
{
    int r;
    do {
        r = ::fsync(fd);
    } while (r < 0 && errno == EINTR);
    return r == 0 ? 0 : errno;
}

int OperazioniPosix::cambiaProprietario(int fd, uid_t utente, gid_t gruppo)
{
    return ::fchown(fd, utente, gruppo) == 0 ? 0 : errno;
}

int OperazioniPosix::cambiaModo(int fd, mode_t modo)
{
    return ::fchmod(fd, modo) == 0 ? 0 : errno;
}

// No retry on EINTR: on Linux the descriptor is gone whatever close() returns.
int OperazioniPosix::chiudi(int fd)
{
    return ::close(fd) == 0 ? 0 : errno;
}

int OperazioniPosix::rinomina(const std::string& da, const std::string& a)
{
    return ::rename(da.c_str(), a.c_str()) == 0 ? 0 : errno;
}

int OperazioniPosix::rimuovi(const std::string& percorso)
{
    return ::unlink(percorso.c_str()) == 0 ? 0 : errno;
}

std::string OperazioniPosix::suffissoCasuale()
{
    static const char cifre[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char r[6];
    if (::getrandom(r, sizeof r, 0) != static_cast<ssize_t>(sizeof r)) {
        std::random_device rd;
        for (auto& b : r)
            b = static_cast<unsigned char>(rd());
    }
    std::string s;
    for (unsigned char b : r)
        s.push_back(cifre[b % (sizeof cifre - 1)]);
    return s;
}

// ---- Current operations -----------------------------------------------------------------

namespace
{

OperazioniPosix& posix()
{
    static OperazioniPosix op;
    return op;
}

OperazioniFile* correnti = nullptr;

std::string cartellaDi(const std::string& percorso)
{
    const auto barra = percorso.find_last_of('/');
    if (barra == std::string::npos)
        return ".";
    if (barra == 0)
        return "/";
    return percorso.substr(0, barra);
}

std::string nomeDi(const std::string& percorso)
{
    const auto barra = percorso.find_last_of('/');
    return barra == std::string::npos ? percorso : percorso.substr(barra + 1);
}

[[noreturn]] void lancia(int e)
{
    throw ErroreIO::daErrno(e);
}

// Closes and removes a temporary file after a failure; errors here would only hide the
// failure that matters.
void abbandona(OperazioniFile& op, int fd, const std::string& temporaneo)
{
    if (fd >= 0)
        op.chiudi(fd);
    op.rimuovi(temporaneo);
}

} // namespace

OperazioniFile& OperazioniCorrenti()
{
    return correnti ? *correnti : posix();
}

void ImpostaOperazioni(OperazioniFile* op)
{
    correnti = op;
}

// ---- Safe save --------------------------------------------------------------------------

std::string DestinazioneReale(OperazioniFile& op, const std::string& nomeFile)
{
    std::string p = nomeFile;
    // As many links as the kernel itself follows before ELOOP.
    for (int i = 0; i < 40; ++i) {
        struct stat st {
        };
        const int e = op.statoLink(p, st);
        if (e == ENOENT)
            return p;
        if (e)
            lancia(e);
        if (!S_ISLNK(st.st_mode))
            return p;
        std::string t;
        if (const int el = op.leggiLink(p, t))
            lancia(el);
        if (t.empty())
            lancia(ENOENT);
        if (t[0] == '/' || p.find('/') == std::string::npos)
            p = t;
        else
            p = cartellaDi(p) + "/" + t;
    }
    lancia(ELOOP);
}

void SalvaFileSicuro(const std::string& nomeFile, std::string_view dati)
{
    SalvaFileSicuro(OperazioniCorrenti(), nomeFile, dati);
}

void SalvaFileSicuro(OperazioniFile& op, const std::string& nomeFile, std::string_view dati)
{
    if (nomeFile.empty())
        lancia(ENOENT);
    const std::string destinazione = DestinazioneReale(op, nomeFile);

    struct stat st {
    };
    const int es = op.stato(destinazione, st);
    const bool esiste = es == 0;
    if (es && es != ENOENT)
        lancia(es);
    if (esiste && S_ISDIR(st.st_mode))
        lancia(EISDIR);

    const std::string cartella = cartellaDi(destinazione);
    std::string base = nomeDi(destinazione);
    // Keep the temporary name within NAME_MAX: "." base "." XXXXXX ".tmp".
    constexpr size_t kMaxBase = NAME_MAX - 1 - 1 - 6 - 4;
    if (base.size() > kMaxBase)
        base.resize(kMaxBase);

    // A new file gets 0666 less the umask from open() itself; an existing file's bits
    // are put back with fchmod once the content is written.
    const mode_t modoCreazione = esiste ? 0600 : 0666;
    std::string temporaneo;
    int fd = -1;
    for (int tentativo = 0;; ++tentativo) {
        temporaneo = cartella + "/." + base + "." + op.suffissoCasuale() + ".tmp";
        const int e = op.apri(temporaneo, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              modoCreazione, fd);
        if (e == 0)
            break;
        if (e != EEXIST || tentativo >= 100)
            lancia(e);
    }

    size_t fatto = 0;
    while (fatto < dati.size()) {
        size_t n = 0;
        int e = op.scrivi(fd, dati.data() + fatto, dati.size() - fatto, n);
        if (e == 0 && n == 0)
            e = EIO;
        if (e) {
            abbandona(op, fd, temporaneo);
            lancia(e);
        }
        fatto += n;
    }
    if (const int e = op.sincronizza(fd)) {
        abbandona(op, fd, temporaneo);
        lancia(e);
    }
    if (esiste) {
        // The replacement belongs to whoever owned the card (possible only for root, who
        // may be saving someone else's card); for anyone else it stays the saver's own.
        if (st.st_uid != ::geteuid() || st.st_gid != ::getegid())
            op.cambiaProprietario(fd, st.st_uid, st.st_gid);
        if (const int e = op.cambiaModo(fd, st.st_mode & 07777)) {
            abbandona(op, fd, temporaneo);
            lancia(e);
        }
    }
    if (const int e = op.chiudi(fd)) {
        abbandona(op, -1, temporaneo);
        lancia(e);
    }
    if (const int e = op.rinomina(temporaneo, destinazione)) {
        abbandona(op, -1, temporaneo);
        lancia(e);
    }

    // Make the rename itself durable. The new card is already in place, so a failure here
    // is not reported: the save has happened.
    int fdCartella = -1;
    if (op.apri(cartella, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0, fdCartella) == 0) {
        op.sincronizza(fdCartella);
        op.chiudi(fdCartella);
    }
}

// ---- Whole-file read --------------------------------------------------------------------

std::string LeggiFileIntero(const std::string& nomeFile)
{
    return LeggiFileIntero(OperazioniCorrenti(), nomeFile);
}

std::string LeggiFileIntero(OperazioniFile& op, const std::string& nomeFile)
{
    if (nomeFile.empty())
        lancia(ENOENT);
    int fd = -1;
    if (const int e = op.apri(nomeFile, O_RDONLY | O_CLOEXEC, 0, fd))
        lancia(e);
    struct stat st {
    };
    if (const int e = op.statoFd(fd, st)) {
        op.chiudi(fd);
        lancia(e);
    }
    if (S_ISDIR(st.st_mode)) {
        op.chiudi(fd);
        lancia(EISDIR);
    }
    // One byte more than the size, so that the end shows up without growing the buffer.
    size_t capacita = 64 * 1024;
    if (S_ISREG(st.st_mode) && st.st_size > 0)
        capacita = static_cast<size_t>(st.st_size) + 1;
    std::string dati;
    size_t usati = 0;
    try {
        dati.resize(capacita);
        for (;;) {
            if (usati == dati.size())
                dati.resize(dati.size() * 2);
            size_t n = 0;
            if (const int e = op.leggi(fd, &dati[usati], dati.size() - usati, n)) {
                op.chiudi(fd);
                lancia(e);
            }
            if (n == 0)
                break;
            usati += n;
        }
    } catch (const std::bad_alloc&) {
        op.chiudi(fd);
        lancia(ENOMEM);
    }
    dati.resize(usati);
    if (const int e = op.chiudi(fd))
        lancia(e);
    return dati;
}

} // namespace vendrisa
