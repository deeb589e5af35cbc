#pragma once
// The few file operations of the card file layer, behind a seam so that tests can make any
// one of them fail, and the safe save and whole-file read built on them.

#include "sistema_file.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vendrisa
{

// Every operation returns 0 on success or the errno value of its failure.
class OperazioniFile
{
public:
    virtual ~OperazioniFile() = default;

    virtual int statoLink(const std::string& percorso, StatoFile& st) = 0; // lstat
    virtual int leggiLink(const std::string& percorso, std::string& destinazione) = 0;
    virtual int stato(const std::string& percorso, StatoFile& st) = 0; // stat
    // faccessat with the effective ids (which says yes to root whatever the bits).
    virtual int accesso(const std::string& percorso, int modo) = 0;
    virtual int apri(const std::string& percorso, int flag, mode_t modo, int& fd) = 0;
    virtual int statoFd(int fd, StatoFile& st) = 0;
    virtual int leggi(int fd, char* buf, size_t n, size_t& letti) = 0;
    virtual int scrivi(int fd, const char* buf, size_t n, size_t& scritti) = 0;
    virtual int posiziona(int fd, off_t posizione) = 0;                     // lseek from the start
    virtual int tronca(int fd, off_t lunghezza) = 0;                        // ftruncate
    virtual int sincronizza(int fd) = 0;                                    // fsync
    virtual int cambiaModo(int fd, mode_t modo) = 0;                        // fchmod
    virtual int cambiaProprietario(int fd, uid_t utente, gid_t gruppo) = 0; // fchown
    // flock(LOCK_EX), waiting for it or not (EWOULDBLOCK when another holds it).
    virtual int blocca(int fd, bool attendi) = 0;
    virtual int duplica(int fd, int& copia) = 0; // F_DUPFD_CLOEXEC
    virtual int chiudi(int fd) = 0;
    virtual int rinomina(const std::string& da, const std::string& a) = 0;
    // Gives da the name a only if a does not exist (EEXIST otherwise): renameat2 with
    // RENAME_NOREPLACE, or link and unlink where the file system lacks it.
    virtual int rinominaSeLibero(const std::string& da, const std::string& a) = 0;
    // syncfs: every file of the file system holding fd, flushed at once.
    virtual int sincronizzaFileSystem(int fd) = 0;
    virtual int rimuovi(const std::string& percorso) = 0; // unlink
    virtual int creaCartella(const std::string& percorso, mode_t modo) = 0;
    virtual int elencaCartella(const std::string& percorso, std::vector<std::string>& nomi) = 0;
    // Extended attributes (the ACL among them) of a file, and setting one on a descriptor.
    virtual int elencaAttributi(const std::string& percorso, std::vector<std::string>& nomi) = 0;
    virtual int leggiAttributo(const std::string& percorso, const std::string& nome,
                               std::string& valore) = 0;
    virtual int scriviAttributo(int fd, const std::string& nome, const std::string& valore) = 0;
    // Random part of a temporary file name.
    virtual std::string suffissoCasuale() = 0;
};

// The real thing.
class OperazioniPosix : public OperazioniFile
{
public:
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
};

#ifdef _WIN32
// The real thing on Windows (file_sicuro_windows.cpp): UTF-8 paths, handles behind the
// descriptors, every file opened in binary mode and shared for reading, writing and renaming.
class OperazioniWindows : public OperazioniFile
{
public:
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

    // openat for reading: the name nome (no separators) in the folder cartella is open on,
    // whatever that folder is called now; O_NOFOLLOW refuses a symbolic link (ELOOP).
    int apriIn(int cartella, const std::string& nome, int flag, int& fd);

private:
    struct Tabella;
    Tabella& tabella();
};

using OperazioniDiSistema = OperazioniWindows;
#else
using OperazioniDiSistema = OperazioniPosix;
#endif

// The operations the card file layer uses now (the system's own unless replaced).
OperazioniFile& OperazioniCorrenti();
// Replaces them (nullptr puts the system's own back). Not thread-safe: tests only.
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

// The largest file the card layer reads or writes whole: 256 MiB.
constexpr size_t LimiteFile = size_t{256} << 20;

// The file a save to nomeFile really writes: symbolic links are followed to the file they
// name (which may not exist yet), so that saving through a link keeps the link.
std::string DestinazioneReale(OperazioniFile& op, const std::string& nomeFile);

// Replaces the whole content of nomeFile with dati, or leaves the old file untouched.
// Refused before anything is written (ErroreIO): an existing target that is not a regular
// file, and one whose own permission bits do not let the saver write it ("File access
// denied").
//
// Atomic path (a new file, or one the saver owns, with one link, in a folder the saver may
// write): the bytes go to a temporary file ".NAME.vendrisa-XXXXXX.tmp" created exclusively
// in the same folder and locked for as long as it lives; it gets the old file's group,
// permission bits and extended attributes (ACL included), is flushed to disk and renamed
// over the target. A new file gets 0666 less the umask. Afterwards the stale temporaries
// of earlier saves of the same file that were killed (unlocked ones) are removed.
//
// In-place path (more than one hard link, a folder the saver may not write, a file of
// another owner or of a group the saver cannot give, attributes that cannot be copied):
// a verified copy of the old content goes to the user's cache folder first, then the file
// is overwritten, truncated, flushed and read back; the copy is removed only after that,
// and put back at once when any step fails.
//
// Before either path a copy left by a killed in-place save of this file is looked at (see
// RecuperaCopiaRimasta). Returns its notice ("" when nothing was restored). Throws ErroreIO
// (std::bad_alloc becomes code 12).
std::string SalvaFileSicuro(const std::string& nomeFile, std::string_view dati);
std::string SalvaFileSicuro(OperazioniFile& op, const std::string& nomeFile, std::string_view dati);

// A file written by pieces, with SalvaFileSicuro's rules: the target is resolved and checked
// (links followed, anything but a writable regular file refused, a left copy restored) when
// this is made, the bytes go to the locked temporary beside it (or, on the in-place road, to
// memory, at most LimiteFile) and nothing of the target changes until Conferma(), which
// flushes, gives the old attributes and renames (or writes in place). Destroyed unconfirmed,
// or after a failure, it leaves the target as it was and no temporary behind. Throws ErroreIO.
class ScritturaSicura
{
public:
    explicit ScritturaSicura(const std::string& nomeFile);
    ScritturaSicura(OperazioniFile& op, const std::string& nomeFile);
    ~ScritturaSicura();
    ScritturaSicura(const ScritturaSicura&) = delete;
    ScritturaSicura& operator=(const ScritturaSicura&) = delete;

    void Scrivi(std::string_view dati);
    // Returns the notice of a copy restored when the target was examined ("" if none).
    std::string Conferma();
    // The file really written (symbolic links followed).
    const std::string& Destinazione() const;

private:
    struct Stato;
    std::unique_ptr<Stato> s_;
};

// Many files of one folder written at once, at the speed of the disk: each goes to a locked
// temporary ".NAME" marca "XXXXXX.tmp" of its own; Conferma() flushes the file system once
// (syncfs), then gives each file its name and flushes the folder: a kill at any moment leaves
// every target either as it was or whole. Making a batch removes the stale temporaries with
// that mark left in the folder by killed runs. Keep a batch to a few hundred files: each
// holds a descriptor until Conferma().
class LottoDiScritture
{
public:
    LottoDiScritture(const std::string& cartella, const std::string& marca);
    LottoDiScritture(OperazioniFile& op, const std::string& cartella, const std::string& marca);
    ~LottoDiScritture(); // unconfirmed files are dropped: their targets stay as they were
    LottoDiScritture(const LottoDiScritture&) = delete;
    LottoDiScritture& operator=(const LottoDiScritture&) = delete;

    // Adds the file nome of the folder. With sostituisci false the name must be free (EEXIST
    // "File exists" otherwise, also when another takes it before Conferma()). A file that
    // needs the in-place road (hard links, another owner...) is saved at once with
    // SalvaFileSicuro: then false. True when it waits for Conferma(). Throws ErroreIO for
    // this file alone; the batch goes on.
    bool Aggiungi(const std::string& nome, std::string_view dati, bool sostituisci);
    std::size_t Quante() const; // waiting for Conferma()
    // One outcome per file added since the last Conferma() and still waiting, in order: null
    // when the file is in place, else its error (an ErroreIO).
    std::vector<std::exception_ptr> Conferma();

private:
    struct Voce;
    OperazioniFile& op_;
    std::string cartella_, marca_;
    std::vector<std::unique_ptr<Voce>> voci_;
};

// The whole content of an existing regular file of at most limite bytes. Opened without
// blocking; a folder gives code 5 "File access denied", anything else that is not a regular
// file (FIFO, device, socket) is refused with a message that says what it is, and a file
// over the limit with a message that gives it. A copy left by a killed in-place save is
// looked at first (its notice goes to *avviso when given). Throws ErroreIO (std::bad_alloc
// becomes code 12).
std::string LeggiFileIntero(const std::string& nomeFile, size_t limite = LimiteFile,
                            std::string* avviso = nullptr);
std::string LeggiFileIntero(OperazioniFile& op, const std::string& nomeFile,
                            size_t limite = LimiteFile, std::string* avviso = nullptr);

// The user's folder for the copies of the in-place save: $XDG_CACHE_HOME/vendrisa, or
// $HOME/.cache/vendrisa; without a home that exists, $XDG_RUNTIME_DIR/vendrisa-copie (when
// it is the user's), else /tmp/vendrisa-copie-UID. It is made private (0700) when missing, and
// refused when it is not the user's own folder. On Windows: %LOCALAPPDATA%/cache/vendrisa
// (the variable first, then the system's known folder), else the user's temporary folder.
std::string CartellaCopie();

// When a copy of nomeFile left by a killed in-place save is in the cache folder: if the
// file holds neither the content that save was writing nor the old one, the old content is
// written back; then the copy is removed. Returns the notice when something was restored,
// "" otherwise. Throws ErroreIO.
std::string RecuperaCopiaRimasta(OperazioniFile& op, const std::string& nomeFile);

// What a file that is not a regular one is, as the messages say it: "una FIFO", "un
// dispositivo a caratteri", "un dispositivo a blocchi", "un socket", "un file speciale".
const char* TipoNonRegolare(mode_t m);

// The notice RecuperaCopiaRimasta returns.
extern const char* const AvvisoRipristino;

} // namespace vendrisa
