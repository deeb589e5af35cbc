#pragma once
// File operations that fail on purpose: the system's own, except that the Nth call (counting
// every operation from 1) fails with a chosen errno without doing anything. For tests of
// the save and read paths, kept with the tests so that the product never carries them.

#include "card/file_sicuro.h"

#include <string>

namespace vendrisa
{

class OperazioniConGuasto : public OperazioniFile
{
public:
    // guastoAlla = 0: nothing fails (counts only).
    explicit OperazioniConGuasto(int guastoAlla = 0, int errnoGuasto = 5 /* EIO */);

    void prepara(int guastoAlla, int errnoGuasto);
    // Fails the first call of the named operation ("apri", "scrivi", "rinomina" ...).
    void preparaPerNome(const std::string& operazione, int errnoGuasto);
    int chiamate() const { return chiamate_; } // operations so far
    bool guastoAvvenuto() const { return avvenuto_; }
    const std::string& operazioneGuasta() const { return nomeGuasto_; } // e.g. "rinomina"

    int statoLink(const std::string& percorso, StatoFile& st) override;
    int leggiLink(const std::string& percorso, std::string& destinazione) override;
    int stato(const std::string& percorso, StatoFile& st) override;
    int accesso(const std::string& percorso, int modo) override;
    int apri(const std::string& percorso, int flag, mode_t modo, int& fd) override;
    int statoFd(int fd, StatoFile& st) override;
    int leggi(int fd, char* buf, size_t n, size_t& letti) override;
    int scrivi(int fd, const char* buf, size_t n, size_t& scritti) override;
    int posiziona(int fd, off_t posizione) override;
    int tronca(int fd, off_t lunghezza) override;
    int sincronizza(int fd) override;
    int cambiaModo(int fd, mode_t modo) override;
    int cambiaProprietario(int fd, uid_t utente, gid_t gruppo) override;
    int blocca(int fd, bool attendi) override;
    int duplica(int fd, int& copia) override;
    int chiudi(int fd) override;
    int rinomina(const std::string& da, const std::string& a) override;
    int rinominaSeLibero(const std::string& da, const std::string& a) override;
    int sincronizzaFileSystem(int fd) override;
    int rimuovi(const std::string& percorso) override;
    int creaCartella(const std::string& percorso, mode_t modo) override;
    int elencaCartella(const std::string& percorso, std::vector<std::string>& nomi) override;
    int elencaAttributi(const std::string& percorso, std::vector<std::string>& nomi) override;
    int leggiAttributo(const std::string& percorso, const std::string& nome,
                       std::string& valore) override;
    int scriviAttributo(int fd, const std::string& nome, const std::string& valore) override;
    std::string suffissoCasuale() override;

private:
    bool fallisce(const char* nome);

    OperazioniDiSistema reali_;
    std::string soloOperazione_;
    int guastoAlla_;
    int errno_;
    int chiamate_ = 0;
    bool avvenuto_ = false;
    std::string nomeGuasto_;
};

} // namespace vendrisa
