/*
 * Opens, checks and reads state files and their folders through POSIX calls. The three file
 * functions all go through Apri, which checks the name's status, opens it, checks the descriptor
 * and then, if asked, reads from that same descriptor. ApriCartellaDiStato instead hands an open
 * folder to its caller, whose descriptor can serve for later reads by name and must be given back
 * to ChiudiCartellaDiStato.
 */
#include "file_di_stato.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <utility>

namespace vendrisa
{

namespace
{

// Sole owner of a descriptor, closed on every way out of the scope. Copying is barred because two
// owners would close the same number twice. A negative value, from a failed open, is left alone.
class Descrittore
{
public:
    explicit Descrittore(int fd) : fd_(fd) {}
    ~Descrittore()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descrittore(const Descrittore&) = delete;
    Descrittore& operator=(const Descrittore&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

FileDiStato Esito(EsitoStato esito, int errore = 0, mode_t tipo = 0)
{
    return EsitoStatoFile(esito, errore, tipo);
}

FileDiStato Controlla(const struct stat& st, size_t limite)
{
    return ControllaStatoFile(st, limite);
}

// On failure errno is still that of the last openat, and callers read it at once. No mode is
// passed, so flag must not contain O_CREAT.
int ApriSenzaInterruzioni(int cartella, const char* nome, int flag)
{
    int fd = -1;
    do
        fd = ::openat(cartella, nome, flag);
    while (fd < 0 && errno == EINTR);
    return fd;
}

FileDiStato Apri(int cartella, const std::string& nome, size_t limite, Collegamenti collegamenti,
                 bool leggi)
{
    if (nome.empty())
        return Esito(EsitoStato::Mancante);
    const bool rifiuta = collegamenti == Collegamenti::Rifiutati;
    // Looked at before the open: opening some devices does things (a tape rewinds).
    struct stat prima = {};
    // When links are refused this describes the link itself, which then fails the type check as
    // S_IFLNK. When they are followed, a link to a missing file gives ENOENT and counts as
    // Mancante.
    if (::fstatat(cartella, nome.c_str(), &prima, rifiuta ? AT_SYMLINK_NOFOLLOW : 0) != 0) {
        const int e = errno;
        return e == ENOENT ? Esito(EsitoStato::Mancante) : Esito(EsitoStato::Errore, e);
    }
    if (FileDiStato r = Controlla(prima, limite); !r.letto())
        return r;
    // O_NONBLOCK matters even after the check above: a FIFO put there in between would otherwise
    // hold the open until a writer came. O_NOFOLLOW covers only the last part of the name.
    const int flag = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (rifiuta ? O_NOFOLLOW : 0);
    const Descrittore fd(ApriSenzaInterruzioni(cartella, nome.c_str(), flag));
    if (fd.get() < 0) {
        const int e = errno;
        if (e == ENOENT)
            return Esito(EsitoStato::Mancante);
        // A link put there since the look: O_NOFOLLOW refuses it.
        if (e == ELOOP && rifiuta)
            return Esito(EsitoStato::NonRegolare, 0, S_IFLNK);
        return Esito(EsitoStato::Errore, e);
    }
    // What was opened may not be what was looked at: the checks that count are these.
    struct stat st = {};
    if (::fstat(fd.get(), &st) != 0)
        return Esito(EsitoStato::Errore, errno);
    // Without reading, a good file comes back as Letto with dati empty.
    FileDiStato r = Controlla(st, limite);
    if (!r.letto() || !leggi)
        return r;
    // The size converts without loss of sign because Controlla has refused negative ones. The
    // lambda may refer to fd, as it is used only during this call.
    return LeggiDatiStatoFile(std::move(r), static_cast<size_t>(st.st_size), limite,
                              [&](char* buf, size_t n, size_t& letti) {
                                  ssize_t l;
                                  do {
                                      l = ::read(fd.get(), buf, n);
                                  } while (l < 0 && errno == EINTR);
                                  // Tested while the count is still signed: as a size_t, -1 would
                                  // be a huge length.
                                  if (l < 0)
                                      return errno;
                                  letti = static_cast<size_t>(l);
                                  return 0;
                              });
}

} // namespace

FileDiStato LeggiFileDiStato(const std::string& percorso, size_t limite, Collegamenti collegamenti)
{
    return Apri(AT_FDCWD, percorso, limite, collegamenti, true);
}

FileDiStato LeggiFileDiStato(int cartella, const std::string& nome, size_t limite,
                             Collegamenti collegamenti)
{
    // openat ignores the folder when nome is an absolute path.
    return Apri(cartella, nome, limite, collegamenti, true);
}

FileDiStato ControllaFileDiStato(const std::string& percorso, size_t limite,
                                 Collegamenti collegamenti)
{
    return Apri(AT_FDCWD, percorso, limite, collegamenti, false);
}

int ApriCartellaDiStato(const std::string& percorso, EsitoStato* esito, int* errore)
{
    // Gives every failure the same shape: the reason goes to whichever pointers the caller
    // supplied, and -1 is returned.
    auto esci = [&](EsitoStato e, int n) {
        if (esito)
            *esito = e;
        if (errore)
            *errore = n;
        return -1;
    };
    if (percorso.empty())
        return esci(EsitoStato::Mancante, 0);
    const int fd = ApriSenzaInterruzioni(
        AT_FDCWD, percorso.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // Saved at once, before another call can change errno.
        const int e = errno;
        if (e == ENOENT)
            return esci(EsitoStato::Mancante, 0);
        // ENOTDIR: a file; ELOOP: a link (to a folder or not).
        if (e == ENOTDIR || e == ELOOP)
            return esci(EsitoStato::NonRegolare, 0);
        return esci(EsitoStato::Errore, e);
    }
    struct stat st = {};
    if (::fstat(fd, &st) != 0) {
        // close may overwrite errno, so the reason is taken first.
        const int e = errno;
        ::close(fd);
        return esci(EsitoStato::Errore, e);
    }
    // The owner is compared only for a real folder; anything else is reported as NonRegolare,
    // whoever owns it.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return esci(S_ISDIR(st.st_mode) ? EsitoStato::AltroUtente : EsitoStato::NonRegolare, 0);
    }
    if (esito)
        *esito = EsitoStato::Letto;
    if (errore)
        *errore = 0;
    return fd;
}

void ChiudiCartellaDiStato(int cartella)
{
    // The -1 of a failed ApriCartellaDiStato may be passed here without effect.
    if (cartella >= 0)
        ::close(cartella);
}

} // namespace vendrisa
