// vd4 sito: reading the cards, then the folder: a new one beside the target, filled, and
// swapped into place, all under the target's lock.
#include "sito.h"

#include "avanzamento.h"
#include "comandi.h"
#include "introduzione.h"
#include "lettura.h"
#include "sito_html.h"

#include "card/errore_io.h"
#include "card/file_sicuro.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace vendrisa::cli
{

namespace
{

constexpr const char* IntestazioneMarcatore = "vd4 sito 1";
constexpr const char* CartellaSchede = "schede";
// What the site's folder holds besides the marker and schede/NNNNN.html.
constexpr const char* FileFissi[] = {"index.html", "dati.js",  "stile.css",
                                     "ricerca.js", "avvio.js", "favicon.svg"};
// Beside the target NAME: .NAME.vd4-sito-XXXXXX, a folder being filled or emptied by a run
// that holds it locked; .NAME.vd4-sito.lock, the file every run on NAME locks.
constexpr const char* MarcaTemporanea = ".vd4-sito-";
constexpr std::size_t LunghezzaCasuale = 6;
constexpr const char* MarcaBlocco = ".vd4-sito.lock";
// The ACL that what is created in a folder inherits.
constexpr const char* AclPredefinita = "system.posix_acl_default";
// A marker of 10,000 cards takes 180 kB: anything near this is not one of ours.
constexpr std::size_t LimiteMarcatore = std::size_t{64} << 20;

struct ErroreSito {
    std::string messaggio;
};

std::string Messaggio(int e)
{
    return ErroreIO::daErrno(e).what();
}

std::string Padre(const std::string& percorso)
{
    const auto barra = percorso.rfind('/');
    if (barra == std::string::npos) {
        return ".";
    }
    return barra == 0 ? "/" : percorso.substr(0, barra);
}

std::string Nome(const std::string& percorso)
{
    const auto barra = percorso.rfind('/');
    return barra == std::string::npos ? percorso : percorso.substr(barra + 1);
}

bool FiniscePer(const std::string& s, const std::string& fine)
{
    return s.size() >= fine.size() && s.compare(s.size() - fine.size(), fine.size(), fine) == 0;
}

class Descrittore
{
public:
    Descrittore() = default;
    explicit Descrittore(int fd) : fd_(fd) {}
    ~Descrittore() { chiudi(); }
    Descrittore(Descrittore&& d) noexcept : fd_(std::exchange(d.fd_, -1)) {}
    Descrittore& operator=(Descrittore&& d) noexcept
    {
        if (this != &d) {
            chiudi();
            fd_ = std::exchange(d.fd_, -1);
        }
        return *this;
    }
    Descrittore(const Descrittore&) = delete;
    Descrittore& operator=(const Descrittore&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int rilascia() { return std::exchange(fd_, -1); }
    void chiudi()
    {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

private:
    int fd_ = -1;
};

bool StessoFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The entry nome of the folder open as cartella, not followed.
bool StatoVoce(int cartella, const std::string& nome, struct stat& st)
{
    return ::fstatat(cartella, nome.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

Descrittore ApriCartella(int cartella, const std::string& nome)
{
    return Descrittore(::openat(cartella, nome.c_str(),
                                O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
}

// The names in the folder open as cartella, sorted, without "." and "..".
std::optional<std::vector<std::string>> Voci(int cartella, int& errore)
{
    const int fd = ::openat(cartella, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        errore = errno;
        return std::nullopt;
    }
    DIR* d = ::fdopendir(fd);
    if (!d) {
        errore = errno;
        ::close(fd);
        return std::nullopt;
    }
    std::vector<std::string> voci;
    for (;;) {
        errno = 0;
        const dirent* v = ::readdir(d);
        if (!v) {
            break;
        }
        const std::string nome = v->d_name;
        if (nome != "." && nome != "..") {
            voci.push_back(nome);
        }
    }
    const int e = errno;
    ::closedir(d);
    if (e != 0) {
        errore = e;
        return std::nullopt;
    }
    std::sort(voci.begin(), voci.end());
    return voci;
}

std::vector<std::string> VociOErrore(int cartella, const std::string& mostra)
{
    int e = 0;
    auto voci = Voci(cartella, e);
    if (!voci) {
        throw ErroreSito{mostra + ": " + Messaggio(e)};
    }
    return std::move(*voci);
}

std::string NomePagina(std::size_t numero)
{
    char nome[48];
    std::snprintf(nome, sizeof nome, "%s/%05zu.html", CartellaSchede, numero);
    return nome;
}

// A file of the site's own folder: the fixed ones and the marker.
bool FileDelSito(const std::string& nome)
{
    return nome == FileMarcatoreSito ||
           std::find(std::begin(FileFissi), std::end(FileFissi), nome) != std::end(FileFissi);
}

// A page of schede/ exactly as NomePagina writes it.
bool PaginaDelSito(const std::string& nome)
{
    const auto punto = nome.find('.');
    if (punto == std::string::npos || punto > 19 ||
        nome.compare(punto, std::string::npos, ".html")) {
        return false;
    }
    std::size_t numero = 0;
    for (std::size_t i = 0; i < punto; ++i) {
        if (nome[i] < '0' || nome[i] > '9') {
            return false;
        }
        numero = numero * 10 + static_cast<std::size_t>(nome[i] - '0');
    }
    return numero > 0 && NomePagina(numero) == std::string(CartellaSchede) + "/" + nome;
}

// A name the marker may list: "x" or "schede/x", never leaving the folder.
bool NomeSicuro(const std::string& nome)
{
    std::string resto = nome;
    if (resto.rfind(std::string(CartellaSchede) + "/", 0) == 0) {
        resto = resto.substr(std::char_traits<char>::length(CartellaSchede) + 1);
    }
    return !resto.empty() && resto[0] != '.' && resto.find('/') == std::string::npos;
}

// The folder of a run beside the target nome: ".nome.vd4-sito-" and six letters or digits.
bool NomeTemporaneo(const std::string& voce, const std::string& nome)
{
    const std::string prefisso = "." + nome + MarcaTemporanea;
    if (voce.size() != prefisso.size() + LunghezzaCasuale ||
        voce.compare(0, prefisso.size(), prefisso)) {
        return false;
    }
    return std::all_of(
        voce.begin() + static_cast<std::ptrdiff_t>(prefisso.size()), voce.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        });
}

// A target with the name of the hidden files of another target: cleaning beside that one
// could take it for its own.
bool NomeRiservato(const std::string& nome)
{
    if (nome.empty() || nome[0] != '.') {
        return false;
    }
    if (FiniscePer(nome, MarcaBlocco)) {
        return true;
    }
    const std::size_t marca = std::char_traits<char>::length(MarcaTemporanea);
    return nome.size() > 1 + marca + LunghezzaCasuale &&
           NomeTemporaneo(nome, nome.substr(1, nome.size() - 1 - marca - LunghezzaCasuale));
}

bool FileRegolare(int cartella, const std::string& nome)
{
    struct stat st = {};
    return StatoVoce(cartella, nome, st) && S_ISREG(st.st_mode);
}

// What an earlier run wrote, from the marker; nullopt when the folder holds no valid marker.
std::optional<std::set<std::string>> LeggiMarcatore(int cartella)
{
    if (!FileRegolare(cartella, FileMarcatoreSito)) {
        return std::nullopt; // never opened: a device may do something when opened
    }
    Descrittore f(
        ::openat(cartella, FileMarcatoreSito, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st = {};
    if (!f || ::fstat(f.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::size_t>(st.st_size) > LimiteMarcatore) {
        return std::nullopt;
    }
    std::string testo;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(f.get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 || testo.size() + static_cast<std::size_t>(n) > LimiteMarcatore) {
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        testo.append(buf, static_cast<std::size_t>(n));
    }
    std::set<std::string> nomi;
    std::size_t inizio = 0;
    bool prima = true;
    while (inizio < testo.size()) {
        std::size_t fine = testo.find('\n', inizio);
        if (fine == std::string::npos) {
            return std::nullopt; // cut off: not one of ours as written
        }
        const std::string riga = testo.substr(inizio, fine - inizio);
        inizio = fine + 1;
        if (prima) {
            if (riga != IntestazioneMarcatore) {
                return std::nullopt;
            }
            prima = false;
        } else if (NomeSicuro(riga)) {
            nomi.insert(riga);
        } else {
            return std::nullopt;
        }
    }
    if (prima) {
        return std::nullopt;
    }
    return nomi;
}

// The first entry, in name order, of a site's folder that vd4 sito does not write (its fixed
// files and the marker as regular files; schede/ as a folder of regular files NNNNN.html),
// or that elenco, when given, does not list. "" when there is none.
std::string PrimaVoceEstranea(int cartella, const std::string& mostra,
                              const std::set<std::string>* elenco)
{
    const auto elencato = [&](const std::string& nome) {
        return !elenco || nome == FileMarcatoreSito || elenco->count(nome);
    };
    for (const std::string& v : VociOErrore(cartella, mostra)) {
        if (v == CartellaSchede) {
            Descrittore schede = ApriCartella(cartella, v);
            if (!schede) {
                if (errno == ENOTDIR || errno == ELOOP) {
                    return v;
                }
                throw ErroreSito{mostra + "/" + v + ": " + Messaggio(errno)};
            }
            for (const std::string& s : VociOErrore(schede.get(), mostra + "/" + v)) {
                const std::string nome = v + "/" + s;
                if (!PaginaDelSito(s) || !elencato(nome) || !FileRegolare(schede.get(), s)) {
                    return nome;
                }
            }
        } else if (!FileDelSito(v) || !elencato(v) || !FileRegolare(cartella, v)) {
            return v;
        }
    }
    return "";
}

// A folder of our own that a kill left without our permission bits gets them back: it is
// about to be emptied.
void PermettiScrittura(int cartella)
{
    struct stat st = {};
    if (::fstat(cartella, &st) == 0 && st.st_uid == ::geteuid() &&
        (st.st_mode & S_IRWXU) != S_IRWXU) {
        ::fchmod(cartella, (st.st_mode | S_IRWXU) & 07777);
    }
}

void Rimuovi(int cartella, const std::string& nome, int flag, const std::string& mostra)
{
    if (::unlinkat(cartella, nome.c_str(), flag) != 0 && errno != ENOENT) {
        throw ErroreSito{mostra + "/" + nome + ": " + Messaggio(errno)};
    }
}

// Removes the site from its folder (which stays, empty) when the folder holds nothing else;
// returns the first entry that is not the site's otherwise, and then removes nothing.
std::string SvuotaSito(int cartella, const std::string& mostra)
{
    const std::string estranea = PrimaVoceEstranea(cartella, mostra, nullptr);
    if (!estranea.empty()) {
        return estranea;
    }
    PermettiScrittura(cartella);
    if (Descrittore schede = ApriCartella(cartella, CartellaSchede)) {
        PermettiScrittura(schede.get());
        const std::string mostraSchede = mostra + "/" + CartellaSchede;
        for (const std::string& s : VociOErrore(schede.get(), mostraSchede)) {
            if (PaginaDelSito(s)) {
                Rimuovi(schede.get(), s, 0, mostraSchede);
            }
        }
        Rimuovi(cartella, CartellaSchede, AT_REMOVEDIR, mostra);
    }
    for (const char* f : FileFissi) {
        Rimuovi(cartella, f, 0, mostra);
    }
    Rimuovi(cartella, FileMarcatoreSito, 0, mostra);
    return "";
}

// Locks a folder open as fd without waiting: false when another holds it. Where folders take
// no lock (NFS makes flock a byte-range lock, which needs a descriptor open for writing) the
// target's lock, which every run holds, is what keeps runs apart: true.
bool BloccaCartella(int fd)
{
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

// The entry nome of padre, when it is still the folder open as cartella.
void RimuoviCartellaVuota(int padre, const std::string& nome, int cartella,
                          const std::string& mostra)
{
    struct stat sf = {}, sl = {};
    if (::fstat(cartella, &sf) == 0 && StatoVoce(padre, nome, sl) && StessoFile(sf, sl)) {
        Rimuovi(padre, nome, AT_REMOVEDIR, Padre(mostra));
    }
}

// The lock of one target, held by a run from before its first look at the target to its end,
// so that runs on one target take turns. The run holding it removes its file last; one that
// then gets the lock of a removed file takes the file now there.
class BloccoDestinazione
{
public:
    BloccoDestinazione(int padre, const std::string& nome, const std::string& uscita,
                       std::ostream& err)
        : padre_(padre), nome_("." + nome + MarcaBlocco)
    {
        const std::string mostra = Padre(uscita) + "/" + nome_;
        bool avvisato = false;
        for (;;) {
            // Whatever else has the name is not opened: a device may act on an open.
            struct stat sl = {};
            if (StatoVoce(padre, nome_, sl) && !S_ISREG(sl.st_mode)) {
                throw ErroreSito{mostra + ": " + NonUnBlocco};
            }
            int fd = ::openat(padre, nome_.c_str(),
                              O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
            if (fd < 0 && errno == EACCES) {
                // Another user's lock file in a shared folder: read-only does for flock.
                fd = ::openat(padre, nome_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
                if (fd < 0) {
                    errno = errno == ENOENT ? EACCES : errno;
                }
            }
            if (fd < 0) {
                const int e = errno;
                if (e == ELOOP) {
                    throw ErroreSito{mostra + ": " + NonUnBlocco};
                }
                throw ErroreSito{
                    (e == EACCES || e == EROFS || e == EPERM ? Padre(uscita) : mostra) + ": " +
                    Messaggio(e)};
            }
            fd_ = Descrittore(fd);
            if (::fstat(fd, &st_) != 0) {
                throw ErroreSito{mostra + ": " + Messaggio(errno)};
            }
            if (!S_ISREG(st_.st_mode)) {
                throw ErroreSito{mostra + ": " + NonUnBlocco};
            }
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                if (errno != EWOULDBLOCK) {
                    throw ErroreSito{mostra + ": " + Messaggio(errno)};
                }
                if (!avvisato) {
                    err << "vd4 sito: " << uscita
                        << " è in scrittura da un altro vd4 sito, attendo che finisca\n";
                    err.flush();
                    avvisato = true;
                }
                while (::flock(fd, LOCK_EX) != 0) {
                    if (errno != EINTR) {
                        throw ErroreSito{mostra + ": " + Messaggio(errno)};
                    }
                }
            }
            struct stat ora = {};
            if (StatoVoce(padre, nome_, ora) && StessoFile(ora, st_)) {
                return;
            }
            fd_.chiudi();
        }
    }
    ~BloccoDestinazione()
    {
        struct stat ora = {};
        if (StatoVoce(padre_, nome_, ora) && StessoFile(ora, st_)) {
            ::unlinkat(padre_, nome_.c_str(), 0);
        }
    }
    BloccoDestinazione(const BloccoDestinazione&) = delete;
    BloccoDestinazione& operator=(const BloccoDestinazione&) = delete;

private:
    static constexpr const char* NonUnBlocco =
        "non è un file: vd4 sito lo usa come blocco del sito e non lo tocca";
    int padre_;
    std::string nome_;
    Descrittore fd_;
    struct stat st_ = {};
};

// The folders that runs on the target nome left when they were killed: this user's (any,
// for root), that no live run holds locked, holding only what the site writes. One that
// holds anything else stays, and a notice on err says so.
void RimuoviCartelleRimaste(int padre, const std::string& uscita, const std::string& nome,
                            std::ostream& err)
{
    int e = 0;
    const auto voci = Voci(padre, e);
    if (!voci) {
        return; // an unreadable folder: whatever is there, we could not tell it apart
    }
    for (const std::string& v : *voci) {
        if (!NomeTemporaneo(v, nome)) {
            continue;
        }
        const std::string mostra = Padre(uscita) + "/" + v;
        struct stat sl = {}, sf = {};
        if (!StatoVoce(padre, v, sl) || !S_ISDIR(sl.st_mode) ||
            (sl.st_uid != ::geteuid() && ::geteuid() != 0)) {
            continue;
        }
        Descrittore c = ApriCartella(padre, v);
        if (!c || !BloccaCartella(c.get())) {
            continue; // a live run's
        }
        if (::fstat(c.get(), &sf) != 0 || sf.st_nlink == 0 || !StatoVoce(padre, v, sl) ||
            !StessoFile(sf, sl)) {
            continue;
        }
        try {
            const std::string estranea = SvuotaSito(c.get(), mostra);
            if (!estranea.empty()) {
                err << "vd4 sito: " << mostra << " resta: contiene " << estranea
                    << ", che vd4 sito non scrive\n";
                continue;
            }
            RimuoviCartellaVuota(padre, v, c.get(), mostra);
        } catch (const ErroreSito& x) {
            err << "vd4 sito: " << x.messaggio << '\n';
        }
    }
}

enum class StatoDestinazione { Assente, Vuota, SitoPrecedente };

struct Destinazione {
    StatoDestinazione stato = StatoDestinazione::Assente;
    Descrittore fd; // the existing folder
    struct stat st = {};
    std::vector<std::pair<std::string, std::string>> attributi; // extended, the ACL among them
};

std::vector<std::pair<std::string, std::string>> Attributi(int fd, const std::string& mostra)
{
    std::vector<std::pair<std::string, std::string>> attributi;
    std::string nomi;
    for (;;) {
        const ssize_t n = ::flistxattr(fd, nullptr, 0);
        if (n < 0 && (errno == ENOTSUP || errno == EOPNOTSUPP)) {
            return attributi;
        }
        if (n < 0) {
            throw ErroreSito{mostra + ": " + Messaggio(errno)};
        }
        nomi.assign(static_cast<std::size_t>(n), '\0');
        const ssize_t m = n == 0 ? 0 : ::flistxattr(fd, nomi.data(), nomi.size());
        if (m < 0 && errno == ERANGE) {
            continue;
        }
        if (m < 0) {
            throw ErroreSito{mostra + ": " + Messaggio(errno)};
        }
        nomi.resize(static_cast<std::size_t>(m));
        break;
    }
    for (std::size_t i = 0; i < nomi.size();) {
        const std::string nome = nomi.c_str() + i;
        i += nome.size() + 1;
        std::string valore;
        for (;;) {
            const ssize_t n = ::fgetxattr(fd, nome.c_str(), nullptr, 0);
            if (n < 0 && errno == ENODATA) {
                break;
            }
            if (n < 0) {
                throw ErroreSito{mostra + ": " + nome + ": " + Messaggio(errno)};
            }
            valore.assign(static_cast<std::size_t>(n), '\0');
            const ssize_t m =
                n == 0 ? 0 : ::fgetxattr(fd, nome.c_str(), valore.data(), valore.size());
            if (m < 0 && errno == ERANGE) {
                continue;
            }
            if (m < 0) {
                throw ErroreSito{mostra + ": " + nome + ": " + Messaggio(errno)};
            }
            valore.resize(static_cast<std::size_t>(m));
            attributi.emplace_back(nome, std::move(valore));
            break;
        }
    }
    return attributi;
}

// Whether the target may be replaced, and what it is now. Throws ErroreSito naming why not.
Destinazione ControllaDestinazione(int padre, const std::string& nome, const std::string& uscita)
{
    Destinazione d;
    struct stat sl = {};
    if (!StatoVoce(padre, nome, sl)) {
        if (errno == ENOENT) {
            return d;
        }
        throw ErroreSito{uscita + ": " + Messaggio(errno)};
    }
    if (!S_ISDIR(sl.st_mode)) {
        throw ErroreSito{uscita + ": esiste e non è una cartella, non viene sostituito"};
    }
    d.fd = ApriCartella(padre, nome);
    if (!d.fd || ::fstat(d.fd.get(), &d.st) != 0) {
        throw ErroreSito{uscita + ": " + Messaggio(errno)};
    }
    if (!StessoFile(d.st, sl)) {
        throw ErroreSito{uscita + ": è cambiata mentre veniva letta, non viene sostituita"};
    }
    d.attributi = Attributi(d.fd.get(), uscita);
    if (VociOErrore(d.fd.get(), uscita).empty()) {
        d.stato = StatoDestinazione::Vuota;
        return d;
    }
    const std::string rifiuto = uscita + ": la cartella non è vuota e non contiene solo un sito "
                                         "scritto da vd4 sito, non viene sostituita";
    const auto elenco = LeggiMarcatore(d.fd.get());
    if (!elenco) {
        throw ErroreSito{rifiuto};
    }
    const std::string estranea = PrimaVoceEstranea(d.fd.get(), uscita, &*elenco);
    if (!estranea.empty()) {
        throw ErroreSito{rifiuto + " (" + uscita + "/" + estranea +
                         " non è stato scritto da vd4 sito)"};
    }
    // The old site is emptied after the swap: a folder whose files this user cannot remove
    // would stay behind, hidden, whole.
    for (const char* cartella : {".", CartellaSchede}) {
        if (::faccessat(d.fd.get(), cartella, W_OK | X_OK, AT_EACCESS) != 0 && errno != ENOENT) {
            throw ErroreSito{uscita + (cartella[0] == '.' ? "" : "/" + std::string(cartella)) +
                             ": " + Messaggio(errno) +
                             ": il sito precedente non può essere tolto, non viene sostituito"};
        }
    }
    d.stato = StatoDestinazione::SitoPrecedente;
    return d;
}

// Six letters or digits, as mkdtemp picks them.
std::string SuffissoCasuale()
{
    static const char lettere[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char caso[LunghezzaCasuale];
    std::size_t letti = 0;
    while (letti < sizeof caso) {
        const ssize_t n = ::getrandom(caso + letti, sizeof caso - letti, 0);
        if (n < 0 && errno != EINTR) {
            throw ErroreSito{std::string("getrandom: ") + Messaggio(errno)};
        }
        letti += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    std::string s;
    for (unsigned char c : caso) {
        s += lettere[c % (sizeof lettere - 1)];
    }
    return s;
}

// The new folder beside the target, locked for its whole life so that a later run tells it
// from one that a killed run left, and every file written into it.
class CartellaNuova
{
public:
    CartellaNuova(int padre, const std::string& uscita, const std::string& nome) : padre_(padre)
    {
        for (int tentativo = 0;; ++tentativo) {
            nome_ = "." + nome + MarcaTemporanea + SuffissoCasuale();
            percorso_ = Padre(uscita) + "/" + nome_;
            if (::mkdirat(padre, nome_.c_str(), 0700) != 0) {
                if (errno == EEXIST && tentativo < 100) {
                    continue;
                }
                throw ErroreSito{Padre(uscita) + ": " + Messaggio(errno)};
            }
            fd_ = ApriCartella(padre, nome_);
            if (!fd_) {
                const int e = errno;
                ::unlinkat(padre, nome_.c_str(), AT_REMOVEDIR);
                throw ErroreSito{percorso_ + ": " + Messaggio(e)};
            }
            // Another run's cleaning may have caught it before the lock: it is gone or going.
            struct stat sf = {}, sl = {};
            if (BloccaCartella(fd_.get()) && ::fstat(fd_.get(), &sf) == 0 && sf.st_nlink > 0 &&
                StatoVoce(padre, nome_, sl) && StessoFile(sf, sl)) {
                break;
            }
            fd_.chiudi();
            if (tentativo >= 100) {
                throw ErroreSito{percorso_ + ": " + Messaggio(errno)};
            }
        }
    }
    ~CartellaNuova()
    {
        if (!fd_) {
            return;
        }
        try {
            PermettiScrittura(fd_.get());
            if (Descrittore schede = ApriCartella(fd_.get(), CartellaSchede)) {
                for (const std::string& n : scritti_) {
                    if (n.rfind(std::string(CartellaSchede) + "/", 0) == 0) {
                        ::unlinkat(schede.get(), Nome(n).c_str(), 0);
                    }
                }
                ::unlinkat(fd_.get(), CartellaSchede, AT_REMOVEDIR);
            }
            for (const std::string& n : scritti_) {
                ::unlinkat(fd_.get(), n.c_str(), 0);
            }
            ::unlinkat(fd_.get(), FileMarcatoreSito, 0);
            RimuoviCartellaVuota(padre_, nome_, fd_.get(), percorso_);
        } catch (const ErroreSito&) {
        }
    }
    CartellaNuova(const CartellaNuova&) = delete;
    CartellaNuova& operator=(const CartellaNuova&) = delete;

    const std::string& nome() const { return nome_; }
    const std::string& percorso() const { return percorso_; }

    // What is written in the folder it replaces gets that folder's group and default ACL (by
    // its set-group-ID bit and by inheritance), so the new folder takes them before any file.
    // Run as root over another user's site, everything gets that user's.
    void eredita(const Destinazione& d, const std::string& uscita)
    {
        if (d.stato == StatoDestinazione::Assente) {
            return;
        }
        struct stat mia = {};
        if (::fstat(fd_.get(), &mia) != 0) {
            throw ErroreSito{percorso_ + ": " + Messaggio(errno)};
        }
        if (d.st.st_uid != mia.st_uid &&
            ::fchown(fd_.get(), d.st.st_uid, static_cast<gid_t>(-1)) == 0) {
            proprietario_ = std::make_pair(d.st.st_uid, d.st.st_gid);
        }
        daiGruppo(d, uscita);
        if (::fchmod(fd_.get(), S_IRWXU | (d.st.st_mode & S_ISGID)) != 0) {
            throw ErroreSito{percorso_ + ": " + Messaggio(errno)};
        }
        allineaAttributi(d, uscita, true);
    }

    void sottocartella(const std::string& nome)
    {
        if (::mkdirat(fd_.get(), nome.c_str(), 0777) != 0) {
            throw ErroreSito{percorso_ + "/" + nome + ": " + Messaggio(errno)};
        }
        if (proprietario_ && ::fchownat(fd_.get(), nome.c_str(), proprietario_->first,
                                        proprietario_->second, AT_SYMLINK_NOFOLLOW) != 0) {
            throw ErroreSito{percorso_ + "/" + nome + ": " + Messaggio(errno)};
        }
    }

    void scrivi(const std::string& nome, std::string_view dati)
    {
        const std::string p = percorso_ + "/" + nome;
        Descrittore fd(::openat(fd_.get(), nome.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!fd) {
            throw ErroreSito{p + ": " + Messaggio(errno)};
        }
        if (nome != FileMarcatoreSito) {
            scritti_.insert(nome);
        }
        if (proprietario_ && ::fchown(fd.get(), proprietario_->first, proprietario_->second) != 0) {
            throw ErroreSito{p + ": " + Messaggio(errno)};
        }
        std::size_t fatti = 0;
        while (fatti < dati.size()) {
            const ssize_t n = ::write(fd.get(), dati.data() + fatti, dati.size() - fatti);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                throw ErroreSito{p + ": " + Messaggio(n < 0 ? errno : ENOSPC)};
            }
            fatti += static_cast<std::size_t>(n);
        }
        if (::close(fd.rilascia()) != 0) {
            throw ErroreSito{p + ": " + Messaggio(errno)};
        }
    }

    const std::set<std::string>& scritti() const { return scritti_; }

    // The replaced folder's mode (set-group-ID included), group and extended attributes, or
    // for a new site modoNuovo and the set-group-ID bit that mkdir gave it in a folder that
    // has one; then everything to disk.
    void completa(const Destinazione& d, mode_t modoNuovo, const std::string& uscita)
    {
        const bool nuovo = d.stato == StatoDestinazione::Assente;
        struct stat st = {};
        if (::fstat(fd_.get(), &st) != 0) {
            throw ErroreSito{percorso_ + ": " + Messaggio(errno)};
        }
        const mode_t modo = nuovo ? modoNuovo | (st.st_mode & S_ISGID) : (d.st.st_mode & 07777);
        if (!nuovo) {
            daiGruppo(d, uscita);
        }
        if (::fchmod(fd_.get(), modo) != 0 || ::fstat(fd_.get(), &st) != 0) {
            throw ErroreSito{percorso_ + ": " + Messaggio(errno)};
        }
        if (!nuovo) {
            allineaAttributi(d, uscita, false);
            if (::fstat(fd_.get(), &st) != 0) {
                throw ErroreSito{percorso_ + ": " + Messaggio(errno)};
            }
        }
        // fchmod drops the set-group-ID bit of a group the caller is not in.
        if ((st.st_mode & 07777) != modo) {
            char ottale[16];
            std::snprintf(ottale, sizeof ottale, "%04o", static_cast<unsigned>(modo));
            throw ErroreSito{uscita + ": il sito nuovo non può avere i permessi " +
                             std::string(ottale) + " della cartella che sostituisce"};
        }
        // On disk before it takes the old site's place: one flush for all the files.
        if (::syncfs(fd_.get()) != 0) {
            throw ErroreSito{percorso_ + ": " + Messaggio(errno)};
        }
    }

    // The folder is now the target: the destructor leaves it (and the lock goes with it).
    void consegnato() { consegnata_ = std::move(fd_); }

private:
    void daiGruppo(const Destinazione& d, const std::string& uscita)
    {
        struct stat mia = {};
        if (::fstat(fd_.get(), &mia) != 0) {
            throw ErroreSito{percorso_ + ": " + Messaggio(errno)};
        }
        if (mia.st_gid != d.st.st_gid &&
            ::fchown(fd_.get(), static_cast<uid_t>(-1), d.st.st_gid) != 0) {
            throw ErroreSito{uscita + ": il sito nuovo non può avere il gruppo (" +
                             std::to_string(d.st.st_gid) +
                             ") della cartella che sostituisce: " + Messaggio(errno)};
        }
    }

    // The new folder's extended attributes made the old folder's: only the default ACL
    // before the files, all of them at the end (after the mode, which the ACL's mask is).
    void allineaAttributi(const Destinazione& d, const std::string& uscita, bool soloPredefinita)
    {
        const auto vale = [&](const std::string& nome) {
            return !soloPredefinita || nome == AclPredefinita;
        };
        for (const auto& attributo : Attributi(fd_.get(), percorso_)) {
            // Named, not a structured binding: a lambda may not capture one before C++20.
            const std::string& nome = attributo.first;
            const bool tenuto = std::any_of(d.attributi.begin(), d.attributi.end(),
                                            [&](const auto& a) { return a.first == nome; });
            // An ACL inherited from the parent that the old folder did not have goes; the
            // security labels are the system's to give.
            if (!tenuto && vale(nome) && nome.rfind("security.", 0) != 0 &&
                ::fremovexattr(fd_.get(), nome.c_str()) != 0 && errno != ENODATA) {
                throw ErroreSito{percorso_ + ": " + nome + ": " + Messaggio(errno)};
            }
        }
        const auto attuali = Attributi(fd_.get(), percorso_);
        for (const auto& [nome, valore] : d.attributi) {
            if (!vale(nome) || std::find(attuali.begin(), attuali.end(),
                                         std::make_pair(nome, valore)) != attuali.end()) {
                continue;
            }
            if (::fsetxattr(fd_.get(), nome.c_str(), valore.data(), valore.size(), 0) != 0) {
                throw ErroreSito{uscita + ": il sito nuovo non può avere l'attributo " + nome +
                                 " della cartella che sostituisce: " + Messaggio(errno)};
            }
        }
    }

    int padre_;
    std::string nome_, percorso_;
    Descrittore fd_, consegnata_;
    std::set<std::string> scritti_;
    std::optional<std::pair<uid_t, gid_t>> proprietario_;
};

mode_t ModoCartella()
{
    const mode_t maschera = ::umask(0);
    ::umask(maschera);
    return 0777 & ~maschera;
}

} // namespace

int ComandoSito(const OpzioniSito& o, std::ostream& err)
{
    std::string uscita = o.uscita;
    while (uscita.size() > 1 && uscita.back() == '/') {
        uscita.pop_back();
    }
    const std::string nome = Nome(uscita);
    if (nome.empty() || nome == "." || nome == ".." || uscita == "/") {
        err << "vd4 sito: indicare la cartella del sito con il suo nome, non \"" << o.uscita
            << "\"\n";
        return EsitoErrore;
    }
    if (NomeRiservato(nome)) {
        err << uscita << ": è un nome che vd4 sito dà ai suoi file nascosti, non a un sito\n";
        return EsitoErrore;
    }
    // Everything beside the target is reached from this descriptor: the folder is the same
    // for every step whatever happens to the path. Readable to be flushed; without read
    // permission it still holds the site.
    Descrittore padre(::open(Padre(uscita).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!padre && errno == EACCES) {
        padre = Descrittore(::open(Padre(uscita).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    if (!padre) {
        err << Padre(uscita) << ": " << Messaggio(errno) << '\n';
        return EsitoErrore;
    }
    PresentazioneSito presentazione;
    presentazione.titolo = o.titolo;
    if (!o.introduzione.empty()) {
        auto paragrafi = LeggiIntroduzione(o.introduzione, "vd4 sito", err);
        if (!paragrafi) {
            return EsitoErrore;
        }
        presentazione.introduzione = std::move(*paragrafi);
    }
    std::optional<BloccoDestinazione> blocco;
    Destinazione destinazione;
    try {
        blocco.emplace(padre.get(), nome, uscita, err);
        RimuoviCartelleRimaste(padre.get(), uscita, nome, err);
        destinazione = ControllaDestinazione(padre.get(), nome, uscita);
    } catch (const ErroreSito& e) {
        err << e.messaggio << '\n';
        return EsitoErrore;
    }

    Avanzamento avanzamento(err, o.avanzamento, "vd4 sito");
    int esito = EsitoOk;
    std::vector<SchedaSito> schede;
    const auto messaggi = [&]() -> std::ostream& { return avanzamento.messaggio(); };
    avanzamento.mostra("lettura", 0, o.file.size());
    esito = PerOgniFile(o.file, messaggi, [&](std::size_t i, LetturaScheda& l) {
        if (l.scheda)
            schede.push_back({std::move(*l.scheda), {}});
        else
            avanzamento.messaggio() << l.messaggio << '\n';
        avanzamento.mostra("lettura", i + 1, o.file.size());
    });
    if (schede.empty()) {
        avanzamento.messaggio() << "vd4 sito: nessuna scheda valida, " << o.uscita
                                << " non è stato scritto\n";
        return Peggiore(esito, EsitoNonValido);
    }

    // By title, case and accents aside and numbers by their value, then by school; cards
    // without a title last; ties keep the file order.
    struct Posto {
        bool senzaTitolo;
        std::string chiave, scuola;
        std::size_t indice;
    };
    const auto chiave = [](const std::string& t) {
        const auto inizio = t.find_first_not_of(' ');
        return inizio == std::string::npos ? std::string() : ChiaveOrdine(t.substr(inizio));
    };
    std::vector<Posto> ordine;
    ordine.reserve(schede.size());
    for (std::size_t i = 0; i < schede.size(); ++i) {
        const Scheda& s = schede[i].scheda;
        std::string titolo = chiave(s.valore(Campo::ETitolo));
        const bool senza = titolo.empty();
        ordine.push_back({senza, std::move(titolo), chiave(s.valore(Campo::ENomes)), i});
    }
    std::stable_sort(ordine.begin(), ordine.end(), [](const Posto& a, const Posto& b) {
        if (a.senzaTitolo != b.senzaTitolo) {
            return b.senzaTitolo;
        }
        if (a.chiave != b.chiave) {
            return PrimaInOrdine(a.chiave, b.chiave);
        }
        return a.scuola != b.scuola && PrimaInOrdine(a.scuola, b.scuola);
    });
    std::vector<SchedaSito> ordinate;
    ordinate.reserve(schede.size());
    for (std::size_t i = 0; i < ordine.size(); ++i) {
        ordinate.push_back(std::move(schede[ordine[i].indice]));
        ordinate.back().pagina = NomePagina(i + 1);
    }

    try {
        CartellaNuova nuova(padre.get(), uscita, nome);
        nuova.eredita(destinazione, uscita);
        nuova.sottocartella(CartellaSchede);
        for (std::size_t i = 0; i < ordinate.size(); ++i) {
            avanzamento.mostra("pagine", i, ordinate.size());
            nuova.scrivi(ordinate[i].pagina, PaginaScheda(ordinate[i].scheda, presentazione));
        }
        avanzamento.mostra("pagine", ordinate.size(), ordinate.size());
        nuova.scrivi("index.html", PaginaIndice(ordinate, presentazione));
        nuova.scrivi("dati.js", DatiRicerca(ordinate));
        nuova.scrivi("stile.css", FoglioStile());
        nuova.scrivi("ricerca.js", ScriptRicerca());
        nuova.scrivi("avvio.js", ScriptAvvio());
        nuova.scrivi("favicon.svg", Icona());
        std::string marcatore = std::string(IntestazioneMarcatore) + "\n";
        for (const std::string& n : nuova.scritti()) {
            marcatore += n + "\n";
        }
        nuova.scrivi(FileMarcatoreSito, marcatore);

        // Checked again now: under the lock no vd4 sito touched it, another program may have.
        Destinazione ora = ControllaDestinazione(padre.get(), nome, uscita);
        nuova.completa(ora, ModoCartella(), uscita);
        if (ora.stato == StatoDestinazione::SitoPrecedente) {
            // Locked like the new folder, for the time it spends under a hidden name.
            if (!BloccaCartella(ora.fd.get())) {
                throw ErroreSito{uscita + ": " + Messaggio(EWOULDBLOCK)};
            }
            // One atomic swap: the old site ends up under the new folder's hidden name.
            if (::renameat2(padre.get(), nuova.nome().c_str(), padre.get(), nome.c_str(),
                            RENAME_EXCHANGE) != 0) {
                throw ErroreSito{uscita + ": " + Messaggio(errno)};
            }
            const std::string vecchio = nuova.percorso();
            const std::string nomeVecchio = nuova.nome();
            nuova.consegnato();
            ::fsync(padre.get());
            try {
                const std::string estranea = SvuotaSito(ora.fd.get(), vecchio);
                if (estranea.empty()) {
                    RimuoviCartellaVuota(padre.get(), nomeVecchio, ora.fd.get(), vecchio);
                } else {
                    avanzamento.messaggio()
                        << "vd4 sito: la copia precedente del sito contiene " << estranea
                        << ", che vd4 sito non scrive, e resta in " << vecchio << '\n';
                }
            } catch (const ErroreSito& e) {
                avanzamento.messaggio() << "vd4 sito: la copia precedente del sito resta in "
                                        << vecchio << ": " << e.messaggio << '\n';
            }
        } else {
            // An empty folder is replaced whole; where there was none, none may have come.
            int r = -1;
            if (ora.stato == StatoDestinazione::Assente) {
                r = ::renameat2(padre.get(), nuova.nome().c_str(), padre.get(), nome.c_str(),
                                RENAME_NOREPLACE);
            }
            if (r != 0 && (ora.stato == StatoDestinazione::Vuota || errno == EINVAL)) {
                r = ::renameat(padre.get(), nuova.nome().c_str(), padre.get(), nome.c_str());
            }
            if (r != 0) {
                throw ErroreSito{uscita + ": " + Messaggio(errno)};
            }
            nuova.consegnato();
            ::fsync(padre.get());
        }
    } catch (const ErroreSito& e) {
        avanzamento.messaggio() << e.messaggio << '\n';
        return EsitoErrore;
    } catch (const std::bad_alloc&) {
        avanzamento.messaggio() << "vd4 sito: memoria insufficiente\n";
        return EsitoErrore;
    }
    return esito;
}

} // namespace vendrisa::cli
