#include "operazioni_guaste.h"

namespace vendrisa
{

OperazioniConGuasto::OperazioniConGuasto(int guastoAlla, int errnoGuasto)
    : guastoAlla_(guastoAlla), errno_(errnoGuasto)
{
}

void OperazioniConGuasto::prepara(int guastoAlla, int errnoGuasto)
{
    guastoAlla_ = guastoAlla;
    errno_ = errnoGuasto;
    chiamate_ = 0;
    avvenuto_ = false;
    nomeGuasto_.clear();
    soloOperazione_.clear();
}

void OperazioniConGuasto::preparaPerNome(const std::string& operazione, int errnoGuasto)
{
    prepara(0, errnoGuasto);
    soloOperazione_ = operazione;
}

bool OperazioniConGuasto::fallisce(const char* nome)
{
    ++chiamate_;
    const bool scelta =
        soloOperazione_.empty() ? chiamate_ == guastoAlla_ : !avvenuto_ && soloOperazione_ == nome;
    if (!scelta)
        return false;
    avvenuto_ = true;
    nomeGuasto_ = nome;
    return true;
}

int OperazioniConGuasto::statoLink(const std::string& percorso, StatoFile& st)
{
    return fallisce("statoLink") ? errno_ : reali_.statoLink(percorso, st);
}

int OperazioniConGuasto::leggiLink(const std::string& percorso, std::string& destinazione)
{
    return fallisce("leggiLink") ? errno_ : reali_.leggiLink(percorso, destinazione);
}

int OperazioniConGuasto::stato(const std::string& percorso, StatoFile& st)
{
    return fallisce("stato") ? errno_ : reali_.stato(percorso, st);
}

int OperazioniConGuasto::accesso(const std::string& percorso, int modo)
{
    return fallisce("accesso") ? errno_ : reali_.accesso(percorso, modo);
}

int OperazioniConGuasto::apri(const std::string& percorso, int flag, mode_t modo, int& fd)
{
    if (fallisce("apri")) {
        fd = -1;
        return errno_;
    }
    return reali_.apri(percorso, flag, modo, fd);
}

int OperazioniConGuasto::statoFd(int fd, StatoFile& st)
{
    return fallisce("statoFd") ? errno_ : reali_.statoFd(fd, st);
}

int OperazioniConGuasto::leggi(int fd, char* buf, size_t n, size_t& letti)
{
    return fallisce("leggi") ? errno_ : reali_.leggi(fd, buf, n, letti);
}

int OperazioniConGuasto::scrivi(int fd, const char* buf, size_t n, size_t& scritti)
{
    return fallisce("scrivi") ? errno_ : reali_.scrivi(fd, buf, n, scritti);
}

int OperazioniConGuasto::posiziona(int fd, off_t posizione)
{
    return fallisce("posiziona") ? errno_ : reali_.posiziona(fd, posizione);
}

int OperazioniConGuasto::tronca(int fd, off_t lunghezza)
{
    return fallisce("tronca") ? errno_ : reali_.tronca(fd, lunghezza);
}

int OperazioniConGuasto::sincronizza(int fd)
{
    return fallisce("sincronizza") ? errno_ : reali_.sincronizza(fd);
}

int OperazioniConGuasto::cambiaProprietario(int fd, uid_t utente, gid_t gruppo)
{
    return fallisce("cambiaProprietario") ? errno_ : reali_.cambiaProprietario(fd, utente, gruppo);
}

int OperazioniConGuasto::cambiaModo(int fd, mode_t modo)
{
    return fallisce("cambiaModo") ? errno_ : reali_.cambiaModo(fd, modo);
}

int OperazioniConGuasto::blocca(int fd, bool attendi)
{
    return fallisce("blocca") ? errno_ : reali_.blocca(fd, attendi);
}

int OperazioniConGuasto::duplica(int fd, int& copia)
{
    if (fallisce("duplica")) {
        copia = -1;
        return errno_;
    }
    return reali_.duplica(fd, copia);
}

int OperazioniConGuasto::chiudi(int fd)
{
    // Like Linux: the descriptor is released even when close() reports a failure.
    const int e = reali_.chiudi(fd);
    return fallisce("chiudi") ? errno_ : e;
}

int OperazioniConGuasto::rinomina(const std::string& da, const std::string& a)
{
    return fallisce("rinomina") ? errno_ : reali_.rinomina(da, a);
}

int OperazioniConGuasto::rinominaSeLibero(const std::string& da, const std::string& a)
{
    return fallisce("rinominaSeLibero") ? errno_ : reali_.rinominaSeLibero(da, a);
}

int OperazioniConGuasto::sincronizzaFileSystem(int fd)
{
    return fallisce("sincronizzaFileSystem") ? errno_ : reali_.sincronizzaFileSystem(fd);
}

int OperazioniConGuasto::rimuovi(const std::string& percorso)
{
    return fallisce("rimuovi") ? errno_ : reali_.rimuovi(percorso);
}

int OperazioniConGuasto::creaCartella(const std::string& percorso, mode_t modo)
{
    return fallisce("creaCartella") ? errno_ : reali_.creaCartella(percorso, modo);
}

int OperazioniConGuasto::elencaCartella(const std::string& percorso, std::vector<std::string>& nomi)
{
    return fallisce("elencaCartella") ? errno_ : reali_.elencaCartella(percorso, nomi);
}

int OperazioniConGuasto::elencaAttributi(const std::string& percorso,
                                         std::vector<std::string>& nomi)
{
    return fallisce("elencaAttributi") ? errno_ : reali_.elencaAttributi(percorso, nomi);
}

int OperazioniConGuasto::leggiAttributo(const std::string& percorso, const std::string& nome,
                                        std::string& valore)
{
    return fallisce("leggiAttributo") ? errno_ : reali_.leggiAttributo(percorso, nome, valore);
}

int OperazioniConGuasto::scriviAttributo(int fd, const std::string& nome, const std::string& valore)
{
    return fallisce("scriviAttributo") ? errno_ : reali_.scriviAttributo(fd, nome, valore);
}

// Not an operation on the disk: never fails, not counted.
std::string OperazioniConGuasto::suffissoCasuale()
{
    return reali_.suffissoCasuale();
}

} // namespace vendrisa
