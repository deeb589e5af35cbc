#pragma once
// The few file operations of the card file layer, behind a seam so that tests can make any
// one of them fail, and the safe save and whole-file read built on them.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace vendrisa
{

// Every operation returns 0 on success or the errno value of its failure.
class OperazioniFile
{
public:
    virtual ~OperazioniFile() = default;

    virtual int statoLink(const std::string& percorso, struct stat& st) = 0; // lstat
    virtual int leggiLink(const std::string& percorso, std::string& destinazione) = 0;
    virtual int stato(const std::string& percorso, struct stat& st) = 0; // stat
    virtual int apri(const std::string& percorso, int flag, mode_t modo, int& fd) = 0;
    virtual int statoFd(int fd, struct stat& st) = 0;
    virtual int leggi(int fd, char* buf, size_t n, size_t& letti) = 0;
    virtual int scrivi(int fd, const char* buf, size_t n, size_t& scritti) = 0;
    virtual int sincronizza(int fd) = 0;             // fsync
    virtual int cambiaModo(int fd, mode_t modo) = 0; // fchmod
    virtual int cambiaProprietario(int fd, uid_t utente, gid_t gruppo) = 0; // fchown
    virtual int chiudi(int fd) = 0;
    virtual int rinomina(const std::string& da, const std::string& a) = 0;
    virtual int rimuovi(const std::string& percorso) = 0; // unlink
    // Random part of a temporary file name.
    virtual std::string suffissoCasuale() = 0;
};

// The real thing.
class OperazioniPosix : public OperazioniFile
{
public:
    int statoLink(const std::string& percorso, struct stat& st) override;
    int leggiLink(const std::string& percorso, std::string& destinazione) override;
    int stato(const std::string& percorso, struct stat& st) override;
    int apri(const std::string& percorso, int flag, mode_t modo, int& fd) override;
    int statoFd(int fd, struct stat& st) override;
    int leggi(int fd, char* buf, size_t n, size_t& letti) override;
    int scrivi(int fd, const char* buf, size_t n, size_t& scritti) override;
    int sincronizza(int fd) override;
    int cambiaModo(int fd, mode_t modo) override;
    int cambiaProprietario(int fd, uid_t utente, gid_t gruppo) override;
    int chiudi(int fd) override;
    int rinomina(const std::string& da, const std::string& a) override;
    int rimuovi(const std::string& percorso) override;
    std::string suffissoCasuale() override;
};

// The operations the card file layer uses now (the POSIX ones unless replaced).
OperazioniFile& OperazioniCorrenti();
// Replaces them (nullptr puts the POSIX ones back). Not thread-safe: tests only.
void ImpostaOperazioni(OperazioniFile* op);

// Puts a replacement in place for one scope.
class SostituzioneOperazioni
{
public:
    explicit SostituzioneOperazioni(OperazioniFile& op) { ImpostaOperazioni(&op); }
    ~SostituzioneOperazioni() { ImpostaOperazioni(nullptr); }
    SostituzioneOperazioni(const SostituzioneOperazioni&) = delete;
    SostituzioneOperazioni& operator=(const SostituzioneOperazioni&) = delete;
};

// The file a save to nomeFile really writes: symbolic links are followed to the file they
// name (which may not exist yet), so that saving through a link keeps the link.
std::string DestinazioneReale(OperazioniFile& op, const std::string& nomeFile);

// Replaces the whole content of nomeFile with dati, or leaves the old file untouched: the
// bytes go to a temporary file created exclusively in the same folder, are flushed to disk
// and renamed over the target. The old file's permission bits are kept (a new file gets
// 0666 less the umask). Throws ErroreIO.
void SalvaFileSicuro(const std::string& nomeFile, std::string_view dati);
void SalvaFileSicuro(OperazioniFile& op, const std::string& nomeFile, std::string_view dati);

// The whole content of an existing regular file. Throws ErroreIO (a folder gives code 5).
std::string LeggiFileIntero(const std::string& nomeFile);
std::string LeggiFileIntero(OperazioniFile& op, const std::string& nomeFile);

} // namespace vendrisa
