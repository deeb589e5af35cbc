// The editor's state files on Windows, through the system's file operations: the same
// checks, before the open and again on the open handle. A name in a folder opened before is
// opened relative to that folder's handle (NtCreateFile, Windows' openat): a folder renamed or
// replaced meanwhile does not change what is read.

#include "file_di_stato.h"

#include "file_sicuro.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <new>
#include <utility>

namespace vendrisa
{

namespace
{

OperazioniWindows& Sistema()
{
    static OperazioniWindows op;
    return op;
}

class Descrittore
{
public:
    Descrittore() = default;
    ~Descrittore()
    {
        if (fd_ >= 0)
            Sistema().chiudi(fd_);
    }
    Descrittore(const Descrittore&) = delete;
    Descrittore& operator=(const Descrittore&) = delete;
    int& fd() { return fd_; }
    int get() const { return fd_; }

private:
    int fd_ = -1;
};

// Reads what fd is open on, after the checks of the open handle.
FileDiStato Leggi(Descrittore& fd, size_t limite, bool leggi)
{
    OperazioniWindows& op = Sistema();
    StatoFile st;
    if (const int e = op.statoFd(fd.get(), st))
        return EsitoStatoFile(EsitoStato::Errore, e);
    FileDiStato r = ControllaStatoFile(st, limite);
    if (!r.letto() || !leggi)
        return r;
    return LeggiDatiStatoFile(
        std::move(r), static_cast<size_t>(st.st_size), limite,
        [&](char* buf, size_t n, size_t& letti) { return op.leggi(fd.get(), buf, n, letti); });
}

FileDiStato ErroreDiApertura(int e, bool rifiuta)
{
    if (e == ENOENT)
        return EsitoStatoFile(EsitoStato::Mancante);
    if (e == ELOOP && rifiuta)
        return EsitoStatoFile(EsitoStato::NonRegolare, 0, S_IFLNK);
    return EsitoStatoFile(EsitoStato::Errore, e);
}

FileDiStato Apri(const std::string& percorso, size_t limite, Collegamenti collegamenti, bool leggi)
{
    OperazioniWindows& op = Sistema();
    const bool rifiuta = collegamenti == Collegamenti::Rifiutati;
    // Looked at before the open: opening a device by its name may do things.
    StatoFile prima;
    if (const int e = rifiuta ? op.statoLink(percorso, prima) : op.stato(percorso, prima))
        return e == ENOENT ? EsitoStatoFile(EsitoStato::Mancante)
                           : EsitoStatoFile(EsitoStato::Errore, e);
    if (FileDiStato r = ControllaStatoFile(prima, limite); !r.letto())
        return r;
    Descrittore fd;
    if (const int e = op.apri(percorso, O_RDONLY | (rifiuta ? O_NOFOLLOW : 0), 0, fd.fd()))
        return ErroreDiApertura(e, rifiuta);
    return Leggi(fd, limite, leggi);
}

} // namespace

FileDiStato LeggiFileDiStato(const std::string& percorso, size_t limite, Collegamenti collegamenti)
{
    if (percorso.empty())
        return EsitoStatoFile(EsitoStato::Mancante);
    return Apri(percorso, limite, collegamenti, true);
}

FileDiStato LeggiFileDiStato(int cartella, const std::string& nome, size_t limite,
                             Collegamenti collegamenti)
{
    if (nome.empty())
        return EsitoStatoFile(EsitoStato::Mancante);
    // Inside a folder no name is a device: the checks on the open handle are enough.
    const bool rifiuta = collegamenti == Collegamenti::Rifiutati;
    Descrittore fd;
    if (const int e =
            Sistema().apriIn(cartella, nome, O_RDONLY | (rifiuta ? O_NOFOLLOW : 0), fd.fd()))
        return ErroreDiApertura(e, rifiuta);
    return Leggi(fd, limite, true);
}

FileDiStato ControllaFileDiStato(const std::string& percorso, size_t limite,
                                 Collegamenti collegamenti)
{
    if (percorso.empty())
        return EsitoStatoFile(EsitoStato::Mancante);
    return Apri(percorso, limite, collegamenti, false);
}

int ApriCartellaDiStato(const std::string& percorso, EsitoStato* esito, int* errore)
{
    auto esci = [&](EsitoStato e, int n) {
        if (esito)
            *esito = e;
        if (errore)
            *errore = n;
        return -1;
    };
    if (percorso.empty())
        return esci(EsitoStato::Mancante, 0);
    OperazioniWindows& op = Sistema();
    int fd = -1;
    if (const int e = op.apri(percorso, O_RDONLY | O_DIRECTORY | O_NOFOLLOW, 0, fd)) {
        if (e == ENOENT)
            return esci(EsitoStato::Mancante, 0);
        // ENOTDIR: a file; ELOOP: a link (to a folder or not).
        if (e == ENOTDIR || e == ELOOP)
            return esci(EsitoStato::NonRegolare, 0);
        return esci(EsitoStato::Errore, e);
    }
    StatoFile st;
    if (const int e = op.statoFd(fd, st)) {
        op.chiudi(fd);
        return esci(EsitoStato::Errore, e);
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        op.chiudi(fd);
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
    if (cartella >= 0)
        Sistema().chiudi(cartella);
}

} // namespace vendrisa
