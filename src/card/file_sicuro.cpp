#include "file_sicuro.h"

#include "errore_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <random>
#include <stdexcept>
#include <utility>

namespace vendrisa
{

// ---- Current operations -----------------------------------------------------------------

namespace
{

OperazioniDiSistema& diSistema()
{
    static OperazioniDiSistema op;
    return op;
}

OperazioniFile* correnti = nullptr;

std::string cartellaDi(const std::string& percorso)
{
    const auto barra = percorso.find_last_of(SeparatoriPercorso);
    if (barra == std::string::npos)
        return ".";
    if (barra < LunghezzaRadice(percorso))
        return percorso.substr(0, barra + 1); // "/", or "C:\" on Windows
    return percorso.substr(0, barra);
}

std::string nomeDi(const std::string& percorso)
{
    const auto barra = percorso.find_last_of(SeparatoriPercorso);
    return barra == std::string::npos ? percorso : percorso.substr(barra + 1);
}

[[noreturn]] void lancia(int e)
{
    throw ErroreIO::daErrno(e);
}

// A descriptor closed when the scope ends; a failure of that close would only hide the
// failure that matters, or comes after the data were flushed and checked.
class Descrittore
{
public:
    explicit Descrittore(OperazioniFile& op, int fd = -1) : op_(op), fd_(fd) {}
    ~Descrittore() { chiudi(); }
    Descrittore(const Descrittore&) = delete;
    Descrittore& operator=(const Descrittore&) = delete;

    int& fd() { return fd_; }
    int get() const { return fd_; }
    void chiudi()
    {
        if (fd_ >= 0)
            op_.chiudi(fd_);
        fd_ = -1;
    }
    // Closes and gives close()'s own result. EINTR is no failure: on Linux the descriptor is
    // gone, and the data were flushed before.
    int chiudiControllando()
    {
        const int e = op_.chiudi(fd_);
        fd_ = -1;
        return e == EINTR ? 0 : e;
    }

private:
    OperazioniFile& op_;
    int fd_;
};

// Retries an operation that EINTR interrupted before it did anything.
template <typename F> int senzaInterruzioni(F f)
{
    int e;
    do {
        e = f();
    } while (e == EINTR);
    return e;
}

// Writing to or reading from anything but a regular file would empty a device, block on a
// FIFO or read without end.
[[noreturn]] void lanciaNonRegolare(mode_t m)
{
    if (S_ISDIR(m))
        lancia(EISDIR);
    throw ErroreIO(5, std::string("File access denied: non \xC3\xA8 un file regolare ma ") +
                          TipoNonRegolare(m));
}

[[noreturn]] void lanciaTroppoGrande(size_t limite)
{
    // The card's limit is whole megabytes; a smaller one (a text the tool reads) in kilobytes.
    const std::string misura = limite % (size_t{1} << 20) == 0
                                   ? std::to_string(limite >> 20) + " MB"
                                   : std::to_string(limite >> 10) + " KB";
    throw ErroreIO(0, "Il file \xC3\xA8 troppo grande: supera il limite di " + misura);
}

int scriviTutto(OperazioniFile& op, int fd, std::string_view dati)
{
    size_t fatto = 0;
    while (fatto < dati.size()) {
        size_t n = 0;
        int e = op.scrivi(fd, dati.data() + fatto, dati.size() - fatto, n);
        if (e == 0 && n == 0)
            e = EIO;
        if (e)
            return e;
        fatto += n;
    }
    return 0;
}

// Reads to the end, at most limite bytes; *oltre tells that there was more.
int leggiTutto(OperazioniFile& op, int fd, size_t limite, size_t iniziale, std::string& dati,
               bool& oltre)
{
    oltre = false;
    // One byte more than expected, so that the end shows up without growing the buffer.
    dati.resize(std::min(std::max<size_t>(iniziale, 64 * 1024), limite + 1));
    size_t usati = 0;
    for (;;) {
        if (usati == dati.size()) {
            if (usati > limite) {
                oltre = true;
                dati.clear();
                return 0;
            }
            dati.resize(std::min(dati.size() * 2, limite + 1));
        }
        size_t n = 0;
        if (const int e = op.leggi(fd, &dati[usati], dati.size() - usati, n))
            return e;
        if (n == 0)
            break;
        usati += n;
    }
    if (usati > limite) {
        oltre = true;
        dati.clear();
        return 0;
    }
    dati.resize(usati);
    return 0;
}

uint64_t impronta(std::string_view d)
{
    uint64_t h = 1469598103934665603ull; // FNV-1a
    for (unsigned char c : d) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

void sincronizzaCartella(OperazioniFile& op, const std::string& cartella)
{
    int fd = -1;
    if (op.apri(cartella, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0, fd) == 0) {
        op.sincronizza(fd);
        op.chiudi(fd);
    }
}

bool nelGruppo(gid_t g)
{
    if (g == ::getegid())
        return true;
    const int n = ::getgroups(0, nullptr);
    if (n <= 0)
        return false;
    std::vector<gid_t> gruppi(static_cast<size_t>(n));
    const int m = ::getgroups(n, gruppi.data());
    return std::find(gruppi.begin(), gruppi.begin() + std::max(m, 0), g) !=
           gruppi.begin() + std::max(m, 0);
}

// Refuses a file that the saver may not write. access() answers yes to root whatever the
// bits (it only sees a read-only file system), so for root the bits are tested: a file that
// nobody may write is not written by root either.
void controllaScrittura(OperazioniFile& op, const std::string& percorso, const StatoFile& st)
{
    if (const int e = op.accesso(percorso, W_OK))
        lancia(e);
    if (::geteuid() == 0 && (st.st_mode & 0222) == 0)
        lancia(EACCES);
}

// ---- Copies for the in-place save -------------------------------------------------------

constexpr const char* kFirmaCopia = "VENDRISA-COPIA 1";

std::string percorsoCopia(const std::string& cartella, const StatoFile& st)
{
    char nome[64];
    std::snprintf(nome, sizeof nome, "/ripristino-%llx-%llx",
                  static_cast<unsigned long long>(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    return cartella + nome;
}

struct Copia {
    std::string percorso; // of the file it belongs to
    uint64_t lunghezzaNuovo = 0, improntaNuovo = 0;
    std::string vecchio;
};

std::string testoCopia(const Copia& c)
{
    char riga[160];
    std::snprintf(riga, sizeof riga, "%s %zu %016llx %llu %016llx %zu\n", kFirmaCopia,
                  c.vecchio.size(), static_cast<unsigned long long>(impronta(c.vecchio)),
                  static_cast<unsigned long long>(c.lunghezzaNuovo),
                  static_cast<unsigned long long>(c.improntaNuovo), c.percorso.size());
    std::string t = riga;
    t += c.percorso;
    t += '\n';
    t += c.vecchio;
    return t;
}

// False for anything but a whole copy as testoCopia writes it.
bool leggiCopia(const std::string& t, Copia& c)
{
    const size_t fine = t.find('\n');
    if (fine == std::string::npos || fine > 150)
        return false;
    const std::string riga = t.substr(0, fine);
    char firma[32] = {}, versione[8] = {};
    unsigned long long lv = 0, iv = 0, ln = 0, in = 0, lp = 0;
    if (std::sscanf(riga.c_str(), "%31s %7s %llu %llx %llu %llx %llu", firma, versione, &lv, &iv,
                    &ln, &in, &lp) != 7 ||
        std::string(firma) + " " + versione != kFirmaCopia)
        return false;
    const size_t inizio = fine + 1;
    if (lp > t.size() - inizio || t.size() - inizio - lp < 1 || t[inizio + lp] != '\n')
        return false;
    c.percorso = t.substr(inizio, lp);
    c.vecchio = t.substr(inizio + lp + 1);
    c.lunghezzaNuovo = ln;
    c.improntaNuovo = in;
    return c.vecchio.size() == lv && impronta(c.vecchio) == iv;
}

// Makes the cache folder (and the base one) private to the user if missing, and refuses one
// that is not the user's own folder.
void preparaCartellaCopie(OperazioniFile& op, const std::string& cartella)
{
    const std::string base = cartellaDi(cartella);
    const int eb = op.creaCartella(base, 0700);
    if (eb && eb != EEXIST)
        lancia(eb);
    const int ec = op.creaCartella(cartella, 0700);
    if (ec && ec != EEXIST)
        lancia(ec);
    StatoFile st = {};
    if (const int e = op.statoLink(cartella, st))
        lancia(e);
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        lancia(EACCES);
}

// Writes the copy under a temporary name, flushes it, reads it back and only then gives it
// its name, so that a copy found under its name is always whole.
void scriviCopia(OperazioniFile& op, const std::string& cartella, const std::string& nome,
                 const Copia& c)
{
    const std::string testo = testoCopia(c);
    std::string temporaneo;
    Descrittore fd(op);
    for (int tentativo = 0;; ++tentativo) {
        temporaneo = nome + "." + op.suffissoCasuale() + ".tmp";
        const int e =
            op.apri(temporaneo, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600, fd.fd());
        if (e == 0)
            break;
        if (e != EEXIST || tentativo >= 100)
            lancia(e);
    }
    auto fallisci = [&](int e) {
        fd.chiudi();
        op.rimuovi(temporaneo);
        lancia(e);
    };
    if (const int e = scriviTutto(op, fd.get(), testo))
        fallisci(e);
    if (const int e = op.sincronizza(fd.get()))
        fallisci(e);
    std::string riletto;
    bool oltre = false;
    if (const int e = op.posiziona(fd.get(), 0))
        fallisci(e);
    if (const int e = leggiTutto(op, fd.get(), testo.size(), testo.size() + 1, riletto, oltre))
        fallisci(e);
    if (oltre || riletto != testo)
        fallisci(EIO);
    if (const int e = fd.chiudiControllando())
        fallisci(e);
    if (const int e = senzaInterruzioni([&] { return op.rinomina(temporaneo, nome); })) {
        op.rimuovi(temporaneo);
        lancia(e);
    }
    // The copy must be on disk under its name before the file is touched.
    Descrittore fdCartella(op);
    int e = op.apri(cartella, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0, fdCartella.fd());
    if (e == 0)
        e = op.sincronizza(fdCartella.get());
    if (e == 0)
        e = fdCartella.chiudiControllando();
    if (e) {
        op.rimuovi(nome);
        lancia(e);
    }
}

// The temporary copies of a killed save of this same file. Called with the file's lock
// held, which every save of it holds while it makes its copy: whatever is there is stale.
void rimuoviCopieParziali(OperazioniFile& op, const std::string& cartella, const std::string& nome)
{
    std::vector<std::string> nomi;
    if (const int e = op.elencaCartella(cartella, nomi))
        lancia(e);
    const std::string prefisso = nomeDi(nome) + ".";
    for (const std::string& n : nomi) {
        if (n.size() > prefisso.size() + 4 && n.compare(0, prefisso.size(), prefisso) == 0 &&
            n.compare(n.size() - 4, 4, ".tmp") == 0)
            op.rimuovi(cartella + "/" + n);
    }
}

// Overwrites the open file with dati from its start, cuts it there, flushes it and reads it
// back. 0 or the errno of the first failure (EIO when what was read back differs).
int scriviSulPosto(OperazioniFile& op, int fd, std::string_view dati)
{
    if (const int e = op.posiziona(fd, 0))
        return e;
    if (const int e = scriviTutto(op, fd, dati))
        return e;
    if (const int e = op.tronca(fd, static_cast<off_t>(dati.size())))
        return e;
    if (const int e = op.sincronizza(fd))
        return e;
    if (const int e = op.posiziona(fd, 0))
        return e;
    std::string riletto;
    bool oltre = false;
    if (const int e = leggiTutto(op, fd, dati.size(), dati.size() + 1, riletto, oltre))
        return e;
    return !oltre && riletto == dati ? 0 : EIO;
}

// Opens an existing regular file for the in-place write and takes its lock.
void apriPerScrivereSulPosto(OperazioniFile& op, const std::string& percorso, Descrittore& fd,
                             StatoFile& st)
{
    if (const int e = op.apri(percorso, O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0, fd.fd()))
        lancia(e);
    if (const int e = op.statoFd(fd.get(), st))
        lancia(e);
    if (!S_ISREG(st.st_mode))
        lanciaNonRegolare(st.st_mode);
    if (const int e = op.blocca(fd.get(), true))
        lancia(e);
}

// The copy of the file st (at percorso) left by a killed in-place save, if any.
std::string recuperaCopia(OperazioniFile& op, const std::string& percorso, const StatoFile& st)
{
    const std::string cartella = CartellaCopie();
    if (cartella.empty())
        return {};
    const std::string nome = percorsoCopia(cartella, st);
    StatoFile sc = {};
    const int ec = op.statoLink(nome, sc);
    if (ec == ENOENT || ec == ENOTDIR)
        return {};
    if (ec)
        lancia(ec);
    if (!S_ISREG(sc.st_mode))
        return {};

    Descrittore fd(op);
    StatoFile sf = {};
    apriPerScrivereSulPosto(op, percorso, fd, sf);
    if (sf.st_dev != st.st_dev || sf.st_ino != st.st_ino)
        return {};
    // Under the lock: a save that was running may have finished and removed it.
    Copia copia;
    {
        Descrittore fc(op);
        const int ea = op.apri(nome, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0, fc.fd());
        if (ea == ENOENT)
            return {};
        if (ea)
            lancia(ea);
        std::string testo;
        bool oltre = false;
        if (const int e = leggiTutto(op, fc.get(), LimiteFile + 64 * 1024,
                                     static_cast<size_t>(sc.st_size) + 1, testo, oltre))
            lancia(e);
        if (oltre || !leggiCopia(testo, copia))
            return {}; // not one of ours: leave it alone
    }
    // The inode number may since have gone to another file: the copy is this file's only if
    // the name it was made for still leads here.
    if (copia.percorso != percorso) {
        StatoFile sp = {};
        if (op.stato(copia.percorso, sp) != 0 || sp.st_dev != st.st_dev || sp.st_ino != st.st_ino)
            return {};
    }
    std::string attuale;
    bool oltre = false;
    if (const int e = leggiTutto(op, fd.get(), LimiteFile, static_cast<size_t>(sf.st_size) + 1,
                                 attuale, oltre))
        lancia(e);
    const bool nuovo = !oltre && attuale.size() == copia.lunghezzaNuovo &&
                       impronta(attuale) == copia.improntaNuovo;
    const bool vecchio = !oltre && attuale == copia.vecchio;
    std::string avviso;
    if (!nuovo && !vecchio) {
        if (const int e = scriviSulPosto(op, fd.get(), copia.vecchio))
            lancia(e);
        avviso = AvvisoRipristino;
    }
    op.rimuovi(nome);
    sincronizzaCartella(op, cartella);
    return avviso;
}

// ---- The two save paths -----------------------------------------------------------------

void salvaSulPosto(OperazioniFile& op, const std::string& destinazione, std::string_view dati)
{
    const std::string cartella = CartellaCopie();
    // A failure with the copy is the copy's: the message names its folder, so that a full or
    // missing cache is not taken for the card's own disk or name.
    const auto dellaCopia = [&](const ErroreIO& e) {
        return ErroreIO(e.codice(), "Copia di sicurezza non scritta in " + cartella + ": " +
                                        e.what() + "; la scheda non \xC3\xA8 stata toccata");
    };
    try {
        preparaCartellaCopie(op, cartella);
    } catch (const ErroreIO& e) {
        throw dellaCopia(e);
    }

    Descrittore fd(op);
    StatoFile st = {};
    apriPerScrivereSulPosto(op, destinazione, fd, st);
    Copia copia;
    copia.percorso = destinazione;
    copia.lunghezzaNuovo = dati.size();
    copia.improntaNuovo = impronta(dati);
    bool oltre = false;
    if (const int e = leggiTutto(op, fd.get(), LimiteFile, static_cast<size_t>(st.st_size) + 1,
                                 copia.vecchio, oltre))
        lancia(e);
    if (oltre)
        lanciaTroppoGrande(LimiteFile);
    const std::string nome = percorsoCopia(cartella, st);
    try {
        rimuoviCopieParziali(op, cartella, nome);
        scriviCopia(op, cartella, nome, copia);
    } catch (const ErroreIO& e) {
        throw dellaCopia(e);
    }

    if (const int e = scriviSulPosto(op, fd.get(), dati)) {
        // Put the old content back now; if even that fails, the copy stays for the next
        // Open or Save of this file.
        if (scriviSulPosto(op, fd.get(), copia.vecchio) == 0) {
            op.rimuovi(nome);
            sincronizzaCartella(op, cartella);
        }
        lancia(e);
    }
    op.rimuovi(nome);
    sincronizzaCartella(op, cartella);
}

// The temporary names: "." NAME MARK XXXXXX ".tmp", within NAME_MAX.
constexpr size_t kSuffisso = 6;

std::string prefissoTemporaneo(const std::string& destinazione, const std::string& marca)
{
    std::string base = nomeDi(destinazione);
    const size_t massimo = NAME_MAX - 1 - marca.size() - kSuffisso - 4;
    if (base.size() > massimo)
        base.resize(massimo);
    return "." + base + marca;
}

// Whether n is a temporary name of ours: of one file (prefisso given) or of any (marca).
bool nomeTemporaneo(const std::string& n, const std::string& prefisso, const std::string& marca)
{
    if (n.size() < 4 || n.compare(n.size() - 4, 4, ".tmp") != 0)
        return false;
    if (!prefisso.empty())
        return n.size() == prefisso.size() + kSuffisso + 4 &&
               n.compare(0, prefisso.size(), prefisso) == 0;
    return n.size() > 1 + marca.size() + kSuffisso + 4 && n[0] == '.' &&
           n.compare(n.size() - 4 - kSuffisso - marca.size(), marca.size(), marca) == 0;
}

// Stale temporaries: our own name pattern (of one file, or of every file with that mark),
// regular files of ours that no live save holds locked. A lock held by the temporary itself
// tells a live save from a dead one.
void rimuoviTemporaneiRimasti(OperazioniFile& op, const std::string& cartella,
                              const std::string& prefisso, const std::string& marca)
{
    std::vector<std::string> nomi;
    if (op.elencaCartella(cartella, nomi))
        return;
    for (const std::string& n : nomi) {
        if (!nomeTemporaneo(n, prefisso, marca))
            continue;
        const std::string p = cartella + "/" + n;
        StatoFile sl = {};
        if (op.statoLink(p, sl) || !S_ISREG(sl.st_mode) || sl.st_uid != ::geteuid())
            continue;
        Descrittore fd(op);
        if (op.apri(p, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0, fd.fd()))
            continue;
        StatoFile sf = {};
        if (op.blocca(fd.get(), false) || op.statoFd(fd.get(), sf) || op.statoLink(p, sl) ||
            sf.st_dev != sl.st_dev || sf.st_ino != sl.st_ino)
            continue;
        op.rimuovi(p);
    }
}

// A temporary file beside its target, created exclusively and locked for its whole life.
struct Temporaneo {
    explicit Temporaneo(OperazioniFile& o) : op(o), fd(o), blocco(o) {}
    OperazioniFile& op;
    std::string cartella, prefisso, percorso;
    Descrittore fd;
    Descrittore blocco; // the lock, kept past the writing descriptor until the rename
    gid_t gruppo = 0;   // the one the new file got
    decltype(StatoFile::st_dev) dispositivo = 0;
    size_t scritti = 0;

    // Whatever failed, even an allocation, the temporary file goes.
    void abbandona()
    {
        if (fd.get() >= 0 || blocco.get() >= 0)
            op.rimuovi(percorso);
        fd.chiudi();
        blocco.chiudi();
    }
};

// A new file gets 0666 less the umask from open() itself; an existing file's bits are put
// back with fchmod once the content is written.
void creaTemporaneo(Temporaneo& t, const std::string& destinazione, bool esiste,
                    const std::string& marca)
{
    OperazioniFile& op = t.op;
    t.cartella = cartellaDi(destinazione);
    t.prefisso = prefissoTemporaneo(destinazione, marca);
    const mode_t modoCreazione = esiste ? 0600 : 0666;
    StatoFile sf = {};
    for (int tentativo = 0;; ++tentativo) {
        t.percorso = t.cartella + "/" + t.prefisso + op.suffissoCasuale() + ".tmp";
        const int e = op.apri(t.percorso, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              modoCreazione, t.fd.fd());
        if (e == EEXIST && tentativo < 100)
            continue;
        if (e)
            lancia(e);
        // Locked for its whole life. Another save's cleaning may have caught it between the
        // creation and the lock: it is then gone or going, and another name is taken.
        const int eb = op.blocca(t.fd.get(), false);
        if (eb == EWOULDBLOCK && tentativo < 100) {
            t.fd.chiudi();
            continue;
        }
        const int es = eb ? eb : op.statoFd(t.fd.get(), sf);
        if (es) {
            t.fd.chiudi();
            op.rimuovi(t.percorso);
            lancia(es);
        }
        if (sf.st_nlink == 0 && tentativo < 100) {
            t.fd.chiudi();
            continue;
        }
        break;
    }
    t.gruppo = sf.st_gid;
    t.dispositivo = sf.st_dev;
}

void scriviNelTemporaneo(Temporaneo& t, std::string_view dati)
{
    if (const int e = scriviTutto(t.op, t.fd.get(), dati))
        lancia(e);
    t.scritti += dati.size();
}

// Gives the written temporary the old file's attributes (when there is one) and closes its
// writing descriptor, keeping the lock; flushes it first unless the caller flushes the whole
// file system later. False when an attribute cannot be given (the temporary is left as it is).
bool preparaSostituto(Temporaneo& t, const std::string& destinazione, const StatoFile* vecchio,
                      bool sincronizza)
{
    OperazioniFile& op = t.op;
    if (sincronizza) {
        if (const int e = op.sincronizza(t.fd.get()))
            lancia(e);
    }
    if (vecchio) {
        // The saver owns the old file; its group is one the saver may give (checked before).
        // The new file has the saver's group or the folder's.
        if (vecchio->st_gid != t.gruppo) {
            if (const int e = senzaInterruzioni([&] {
                    return op.cambiaProprietario(t.fd.get(), static_cast<uid_t>(-1),
                                                 vecchio->st_gid);
                }))
                lancia(e);
        }
        if (const int e = senzaInterruzioni(
                [&] { return op.cambiaModo(t.fd.get(), vecchio->st_mode & 07777); }))
            lancia(e);
        // The extended attributes carry the ACL: without them the ACL mask, which the old
        // mode holds in its group bits, would become the owning group's access.
        std::vector<std::string> nomi;
        if (const int e = op.elencaAttributi(destinazione, nomi))
            lancia(e);
        for (const std::string& n : nomi) {
            std::string valore;
            const int el = op.leggiAttributo(destinazione, n, valore);
            if (el == ENODATA)
                continue;
            if (el)
                lancia(el);
            if (op.scriviAttributo(t.fd.get(), n, valore))
                return false;
        }
    }
    if (const int e = op.duplica(t.fd.get(), t.blocco.fd()))
        lancia(e);
    if (const int e = t.fd.chiudiControllando())
        lancia(e);
    return true;
}

// The rename itself; the folder is flushed after it unless the caller does it for many.
// False, with nothing done, when the old file may be written but not replaced (on Windows,
// while another program holds it open sharing it for writing).
bool rinominaSostituto(Temporaneo& t, const std::string& destinazione, bool sostituisci,
                       bool sincronizza)
{
    OperazioniFile& op = t.op;
    if (const int e = senzaInterruzioni([&] {
            return sostituisci ? op.rinomina(t.percorso, destinazione)
                               : op.rinominaSeLibero(t.percorso, destinazione);
        })) {
        if (sostituisci && e == ErrnoSoloSulPosto)
            return false;
        lancia(e);
    }
    t.percorso.clear();
    // Make the rename itself durable. The new content is already in place, so a failure here
    // is not reported: the save has happened.
    if (sincronizza)
        sincronizzaCartella(op, t.cartella);
    t.blocco.chiudi();
    return true;
}

const std::string kMarcaSalvataggio = ".vendrisa-";

// What a save must know of its target before it writes anything.
struct Bersaglio {
    std::string destinazione;
    bool esiste = false;
    StatoFile st = {};
    bool sulPosto = false;
    std::string avviso; // of a copy restored from the cache
};

// Resolves links and refuses what may not be written, before anything is written.
Bersaglio esaminaBersaglio(OperazioniFile& op, const std::string& nomeFile)
{
    if (nomeFile.empty())
        lancia(ENOENT);
    Bersaglio b;
    b.destinazione = DestinazioneReale(op, nomeFile);
    const int es = op.stato(b.destinazione, b.st);
    b.esiste = es == 0;
    if (es && es != ENOENT)
        lancia(es);
    if (!b.esiste)
        return b;
    if (!S_ISREG(b.st.st_mode))
        lanciaNonRegolare(b.st.st_mode);

    b.avviso = recuperaCopia(op, b.destinazione, b.st);
    controllaScrittura(op, b.destinazione, b.st);
    // A replacement would split hard links, change the owner or the group, or cannot be
    // made in a folder the saver may not write: write in place instead.
    b.sulPosto = b.st.st_nlink > 1 || b.st.st_uid != ::geteuid() ||
                 (::geteuid() != 0 && !nelGruppo(b.st.st_gid));
    if (!b.sulPosto) {
        const int ec = op.accesso(cartellaDi(b.destinazione), W_OK | X_OK);
        if (ec == EACCES || ec == EPERM)
            b.sulPosto = true;
        else if (ec)
            lancia(ec);
    }
    return b;
}

// The bytes of the temporary file, for the in-place road when a replacement turns out to be
// impossible only once written (an attribute that cannot be copied).
std::string rileggiTemporaneo(OperazioniFile& op, const std::string& percorso, size_t attesi)
{
    Descrittore fd(op);
    if (const int e = op.apri(percorso, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0, fd.fd()))
        lancia(e);
    std::string dati;
    bool oltre = false;
    if (const int e = leggiTutto(op, fd.get(), LimiteFile, attesi + 1, dati, oltre))
        lancia(e);
    if (oltre)
        lanciaTroppoGrande(LimiteFile);
    return dati;
}

// Gives the written temporary the target's name; where an attribute of the old file cannot be
// given to it, or the old file cannot be replaced but may be written (both known only once
// written), the old file is written in place with its bytes instead. True when renamed.
bool metteAlPosto(OperazioniFile& op, Temporaneo& t, const Bersaglio& b, bool soloSeLibero,
                  bool sincronizza)
{
    if (preparaSostituto(t, b.destinazione, b.esiste ? &b.st : nullptr, sincronizza) &&
        rinominaSostituto(t, b.destinazione, !soloSeLibero, sincronizza))
        return true;
    const std::string dati = rileggiTemporaneo(op, t.percorso, t.scritti);
    t.abbandona();
    salvaSulPosto(op, b.destinazione, dati);
    return false;
}

std::string salva(OperazioniFile& op, const std::string& nomeFile, std::string_view dati)
{
    ScritturaSicura s(op, nomeFile);
    s.Scrivi(dati);
    return s.Conferma();
}

std::string leggi(OperazioniFile& op, const std::string& nomeFile, size_t limite,
                  std::string* avviso)
{
    if (nomeFile.empty())
        lancia(ENOENT);
    // Refuse what is not a regular file before opening it: opening some devices does things.
    StatoFile st = {};
    if (op.stato(nomeFile, st) == 0) {
        if (!S_ISREG(st.st_mode))
            lanciaNonRegolare(st.st_mode);
        // A reader who may no longer write the file cannot put it back: it is read as it is.
        std::string a;
        try {
            a = recuperaCopia(op, nomeFile, st);
        } catch (const ErroreIO& e) {
            if (e.codice() != 5)
                throw;
        }
        if (avviso)
            *avviso = a;
    }
    Descrittore fd(op);
    // Without O_NONBLOCK a FIFO swapped in meanwhile would block the open until a writer came.
    if (const int e = op.apri(nomeFile, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0, fd.fd()))
        lancia(e);
    if (const int e = op.statoFd(fd.get(), st))
        lancia(e);
    if (!S_ISREG(st.st_mode))
        lanciaNonRegolare(st.st_mode);
    if (st.st_size > 0 && static_cast<uint64_t>(st.st_size) > limite)
        lanciaTroppoGrande(limite);
    std::string dati;
    bool oltre = false;
    if (const int e =
            leggiTutto(op, fd.get(), limite, static_cast<size_t>(st.st_size) + 1, dati, oltre))
        lancia(e);
    if (oltre)
        lanciaTroppoGrande(limite);
    if (const int e = fd.chiudiControllando())
        lancia(e);
    return dati;
}

} // namespace

const char* TipoNonRegolare(mode_t m)
{
    if (S_ISFIFO(m))
        return "una FIFO";
    if (S_ISCHR(m))
        return "un dispositivo a caratteri";
    if (S_ISBLK(m))
        return "un dispositivo a blocchi";
    if (S_ISSOCK(m))
        return "un socket";
    return "un file speciale";
}

const char* const AvvisoRipristino =
    "Un salvataggio di questo file era stato interrotto a met\xC3\xA0: \xC3\xA8 stato "
    "ripristinato il contenuto di prima dalla copia di sicurezza";

OperazioniFile& OperazioniCorrenti()
{
    return correnti ? *correnti : diSistema();
}

void ImpostaOperazioni(OperazioniFile* op)
{
    correnti = op;
}

std::string RecuperaCopiaRimasta(OperazioniFile& op, const std::string& nomeFile)
{
    try {
        const std::string destinazione = DestinazioneReale(op, nomeFile);
        StatoFile st = {};
        if (op.stato(destinazione, st) != 0 || !S_ISREG(st.st_mode))
            return {};
        return recuperaCopia(op, destinazione, st);
    } catch (const std::bad_alloc&) {
        lancia(ENOMEM);
    }
}

// ---- Writing by pieces --------------------------------------------------------------------

struct ScritturaSicura::Stato {
    explicit Stato(OperazioniFile& o) : op(o), temporaneo(o) {}
    OperazioniFile& op;
    Bersaglio bersaglio;
    Temporaneo temporaneo; // the replacement road
    std::string memoria;   // the in-place road: the bytes, written at the end
    bool finita = false;
};

ScritturaSicura::ScritturaSicura(const std::string& nomeFile)
    : ScritturaSicura(OperazioniCorrenti(), nomeFile)
{
}

ScritturaSicura::ScritturaSicura(OperazioniFile& op, const std::string& nomeFile)
{
    try {
        s_ = std::make_unique<Stato>(op);
        s_->bersaglio = esaminaBersaglio(op, nomeFile);
        if (!s_->bersaglio.sulPosto)
            creaTemporaneo(s_->temporaneo, s_->bersaglio.destinazione, s_->bersaglio.esiste,
                           kMarcaSalvataggio);
    } catch (const std::bad_alloc&) {
        lancia(ENOMEM);
    }
}

ScritturaSicura::~ScritturaSicura()
{
    if (s_ && !s_->finita)
        s_->temporaneo.abbandona();
}

const std::string& ScritturaSicura::Destinazione() const
{
    return s_->bersaglio.destinazione;
}

void ScritturaSicura::Scrivi(std::string_view dati)
{
    if (s_->finita)
        throw std::logic_error("ScritturaSicura: scrittura dopo la fine");
    try {
        if (s_->bersaglio.sulPosto) {
            if (dati.size() > LimiteFile - s_->memoria.size())
                lanciaTroppoGrande(LimiteFile);
            s_->memoria.append(dati);
        } else {
            scriviNelTemporaneo(s_->temporaneo, dati);
        }
    } catch (const std::bad_alloc&) {
        s_->finita = true;
        s_->temporaneo.abbandona();
        lancia(ENOMEM);
    } catch (...) {
        s_->finita = true;
        s_->temporaneo.abbandona();
        throw;
    }
}

std::string ScritturaSicura::Conferma()
{
    if (s_->finita)
        throw std::logic_error("ScritturaSicura: conferma dopo la fine");
    s_->finita = true;
    OperazioniFile& op = s_->op;
    Bersaglio& b = s_->bersaglio;
    Temporaneo& t = s_->temporaneo;
    try {
        if (b.sulPosto)
            salvaSulPosto(op, b.destinazione, s_->memoria);
        else if (metteAlPosto(op, t, b, false, true))
            rimuoviTemporaneiRimasti(op, t.cartella, t.prefisso, kMarcaSalvataggio);
        return b.avviso;
    } catch (const std::bad_alloc&) {
        t.abbandona();
        lancia(ENOMEM);
    } catch (...) {
        t.abbandona();
        throw;
    }
}

// ---- Many files at once ------------------------------------------------------------------

struct LottoDiScritture::Voce {
    explicit Voce(OperazioniFile& op) : temporaneo(op) {}
    Bersaglio bersaglio;
    Temporaneo temporaneo;
    bool sostituisci = false;
};

LottoDiScritture::LottoDiScritture(const std::string& cartella, const std::string& marca)
    : LottoDiScritture(OperazioniCorrenti(), cartella, marca)
{
}

LottoDiScritture::LottoDiScritture(OperazioniFile& op, const std::string& cartella,
                                   const std::string& marca)
    : op_(op), cartella_(cartella), marca_(marca)
{
    // Temporaries of killed runs, of any file of the folder: a live writer holds its lock.
    rimuoviTemporaneiRimasti(op_, cartella_, "", marca_);
}

LottoDiScritture::~LottoDiScritture()
{
    for (auto& v : voci_)
        v->temporaneo.abbandona();
}

std::size_t LottoDiScritture::Quante() const
{
    return voci_.size();
}

bool LottoDiScritture::Aggiungi(const std::string& nome, std::string_view dati, bool sostituisci)
{
    try {
        auto v = std::make_unique<Voce>(op_);
        const std::string percorso = cartella_ + "/" + nome;
        StatoFile sl = {};
        if (!sostituisci && op_.statoLink(percorso, sl) == 0)
            lancia(EEXIST);
        v->bersaglio = esaminaBersaglio(op_, percorso);
        if (v->bersaglio.esiste && !sostituisci)
            lancia(EEXIST);
        if (v->bersaglio.sulPosto) {
            // Hard links, another owner, a folder the writer may not write: the slow road,
            // at once.
            SalvaFileSicuro(op_, percorso, dati);
            return false;
        }
        v->sostituisci = v->bersaglio.esiste;
        creaTemporaneo(v->temporaneo, v->bersaglio.destinazione, v->bersaglio.esiste, marca_);
        try {
            scriviNelTemporaneo(v->temporaneo, dati);
        } catch (...) {
            v->temporaneo.abbandona();
            throw;
        }
        voci_.push_back(std::move(v));
        return true;
    } catch (const std::bad_alloc&) {
        lancia(ENOMEM);
    }
}

std::vector<std::exception_ptr> LottoDiScritture::Conferma()
{
    std::vector<std::exception_ptr> esiti(voci_.size());
    // One flush of each file system holding temporaries (a target reached through a link may
    // be on another): afterwards each rename gives a whole file its name, and a kill between
    // two renames leaves each target old or new.
    std::vector<std::pair<decltype(StatoFile::st_dev), int>> flussi; // device, errno of its flush
    for (const auto& v : voci_) {
        const auto d = v->temporaneo.dispositivo;
        if (std::none_of(flussi.begin(), flussi.end(), [&](const auto& f) { return f.first == d; }))
            flussi.emplace_back(d, op_.sincronizzaFileSystem(v->temporaneo.fd.get()));
    }
    std::vector<std::string> cartelle;
    for (size_t i = 0; i < voci_.size(); ++i) {
        Voce& v = *voci_[i];
        try {
            for (const auto& [d, e] : flussi)
                if (d == v.temporaneo.dispositivo && e)
                    lancia(e);
            if (metteAlPosto(op_, v.temporaneo, v.bersaglio, !v.sostituisci, false) &&
                std::find(cartelle.begin(), cartelle.end(), v.temporaneo.cartella) ==
                    cartelle.end())
                cartelle.push_back(v.temporaneo.cartella);
        } catch (const std::bad_alloc&) {
            v.temporaneo.abbandona();
            esiti[i] = std::make_exception_ptr(ErroreIO::daErrno(ENOMEM));
        } catch (...) {
            v.temporaneo.abbandona();
            esiti[i] = std::current_exception();
        }
    }
    for (const std::string& c : cartelle)
        sincronizzaCartella(op_, c);
    voci_.clear();
    return esiti;
}

// ---- Safe save --------------------------------------------------------------------------

std::string DestinazioneReale(OperazioniFile& op, const std::string& nomeFile)
{
    std::string p = nomeFile;
    // As many links as the kernel itself follows before ELOOP.
    for (int i = 0; i < 40; ++i) {
        StatoFile st = {};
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
        if (PercorsoAssoluto(t) || p.find_first_of(SeparatoriPercorso) == std::string::npos)
            p = t;
        else
            p = cartellaDi(p) + "/" + t;
    }
    lancia(ELOOP);
}

std::string SalvaFileSicuro(const std::string& nomeFile, std::string_view dati)
{
    return SalvaFileSicuro(OperazioniCorrenti(), nomeFile, dati);
}

std::string SalvaFileSicuro(OperazioniFile& op, const std::string& nomeFile, std::string_view dati)
{
    try {
        return salva(op, nomeFile, dati);
    } catch (const std::bad_alloc&) {
        lancia(ENOMEM);
    }
}

// ---- Whole-file read --------------------------------------------------------------------

std::string LeggiFileIntero(const std::string& nomeFile, size_t limite, std::string* avviso)
{
    return LeggiFileIntero(OperazioniCorrenti(), nomeFile, limite, avviso);
}

std::string LeggiFileIntero(OperazioniFile& op, const std::string& nomeFile, size_t limite,
                            std::string* avviso)
{
    try {
        return leggi(op, nomeFile, limite, avviso);
    } catch (const std::bad_alloc&) {
        lancia(ENOMEM);
    }
}

} // namespace vendrisa
