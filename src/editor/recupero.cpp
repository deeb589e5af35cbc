#include "recupero.h"

#include "card/errore_io.h"
#include "card/file_di_stato.h"
#include "card/file_sicuro.h"
#include "card/formato.h"
#include "tmainform.h"

#include <QFile>
#include <QRandomGenerator>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>
#include <vector>

namespace vendrisa
{

namespace
{

const char* const Prefisso = "recupero-";
const char* const Copia = ".vd4";

// A name file holds one path, the card's file name: a path is at most PATH_MAX bytes.
constexpr size_t LimiteNome = PATH_MAX;

bool Assoluto(const char* v)
{
    return v && v[0] == '/';
}

std::string Spiegazione(int e)
{
    const std::string s = ErroreIO::spiegazione(e);
    return s.empty() ? "errore " + std::to_string(e) : s;
}

// Every missing folder on the way gets 0700: the copies are the user's own. Returns why the
// folder cannot hold them, "" when it can.
std::string CreaCartelle(const std::string& cartella)
{
    for (size_t i = 1; i <= cartella.size(); ++i) {
        if (i < cartella.size() && cartella[i] != '/')
            continue;
        const std::string parte = cartella.substr(0, i);
        if (::mkdir(parte.c_str(), 0700) != 0 && errno != EEXIST)
            return parte + ": " +
                   (errno == ENOTDIR ? "un file sta al posto di una cartella del percorso"
                                     : Spiegazione(errno));
    }
    struct stat st = {};
    if (::lstat(cartella.c_str(), &st) != 0)
        return cartella + ": " + Spiegazione(errno);
    if (S_ISLNK(st.st_mode))
        return cartella + " \xC3\xA8 un collegamento simbolico, non una cartella";
    if (!S_ISDIR(st.st_mode))
        return cartella + " non \xC3\xA8 una cartella";
    if (st.st_uid != ::geteuid())
        return cartella + " appartiene a un altro utente";
    return {};
}

// The safe save keeps an existing file's permission bits: the file is made 0600 first.
void ScriviPrivato(const std::string& percorso, const std::string& dati)
{
    const int fd = ::open(percorso.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    SalvaFileSicuro(percorso, dati);
}

// What the user reads after "non scritta: ".
std::string Causa(const ErroreIO& e)
{
    switch (e.codice()) {
    case 2:
        return Spiegazione(ENOENT);
    case 4:
        return Spiegazione(EMFILE);
    case 5:
        return Spiegazione(EACCES);
    case 101:
        return "disco pieno";
    default:
        return e.what();
    }
}

// Locks the lock file of a copy without waiting; -1 when another process holds it, or when
// it is not a lock the editor made (a FIFO, a link, another's file); *errore says why.
int Blocca(int cartella, const std::string& nome, int* errore = nullptr)
{
    const int fd = ::openat(cartella, nome.c_str(),
                            O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        if (errore)
            *errore = errno;
        return -1;
    }
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        if (errore)
            *errore = EPERM;
        return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errore)
            *errore = errno;
        ::close(fd);
        return -1;
    }
    return fd;
}

// The three files of a copy, in the open folder.
void Togli(int cartella, const std::string& base)
{
    for (const char* estensione : {Copia, ".nome", ".blocco"})
        ::unlinkat(cartella, (base + estensione).c_str(), 0);
}

// A left copy as the writer makes it: a regular file of the user, within the card's limit.
bool CopiaValida(int cartella, const std::string& base, struct stat* st = nullptr)
{
    struct stat s = {};
    if (::fstatat(cartella, (base + Copia).c_str(), &s, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (st)
        *st = s;
    return S_ISREG(s.st_mode) && s.st_uid == ::geteuid() &&
           static_cast<unsigned long long>(s.st_size) <= LimiteFile;
}

struct CopiaRimasta {
    std::string base;
    struct timespec modifica;
};

// The copies in the folder but this process's own, the newest first.
std::vector<CopiaRimasta> CopieRimaste(int cartella, const std::string& propria)
{
    std::vector<CopiaRimasta> copie;
    const int fd = ::fcntl(cartella, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return copie;
    DIR* d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return copie;
    }
    const std::string prefisso = Prefisso;
    const std::string estensione = Copia;
    while (const dirent* voce = ::readdir(d)) {
        const std::string nome = voce->d_name;
        if (nome.size() <= prefisso.size() + estensione.size() ||
            nome.compare(0, prefisso.size(), prefisso) != 0 ||
            nome.compare(nome.size() - estensione.size(), estensione.size(), estensione) != 0)
            continue;
        const std::string base = nome.substr(0, nome.size() - estensione.size());
        struct stat st = {};
        if (base != propria && CopiaValida(cartella, base, &st))
            copie.push_back({base, st.st_mtim});
    }
    ::closedir(d);
    std::sort(copie.begin(), copie.end(), [](const CopiaRimasta& a, const CopiaRimasta& b) {
        if (a.modifica.tv_sec != b.modifica.tv_sec)
            return a.modifica.tv_sec > b.modifica.tv_sec;
        if (a.modifica.tv_nsec != b.modifica.tv_nsec)
            return a.modifica.tv_nsec > b.modifica.tv_nsec;
        return a.base < b.base;
    });
    return copie;
}

// The card's file name from the name file of a copy; "" when there is none the writer could
// have written.
QString NomeDellaCopia(int cartella, const std::string& base)
{
    const std::string file = base + ".nome";
    const FileDiStato letto = LeggiFileDiStato(cartella, file, LimiteNome, Collegamenti::Rifiutati);
    if (letto.esito == EsitoStato::Mancante)
        return {};
    if (!letto.letto()) {
        std::fprintf(stderr, "vendrisa: nome della copia di recupero ignorato: %s %s\n",
                     file.c_str(), letto.descrizione(LimiteNome).c_str());
        return {};
    }
    if (letto.dati.find('\0') != std::string::npos)
        return {};
    return QString::fromUtf8(letto.dati.data(), static_cast<qsizetype>(letto.dati.size()));
}

// A count as Italian text writes it, thousands after a dot ("9.999"). By hand: Qt's Italian
// locale groups four digits in one version and not in the next.
QString Conteggio(size_t n)
{
    QString cifre = QString::number(static_cast<qulonglong>(n));
    for (qsizetype i = cifre.size() - 3; i > 0; i -= 3)
        cifre.insert(i, QLatin1Char('.'));
    return cifre;
}

QString Domanda(const QString& nome, size_t piuVecchie)
{
    QString d =
        nome.isEmpty()
            ? QStringLiteral("È rimasta una copia di recupero di una scheda senza nome, non "
                             "salvata. Vuoi recuperarla?")
            : QStringLiteral("È rimasta una copia di recupero della scheda ") +
                  NomeSenzaCartella(nome) + QStringLiteral(", non salvata. Vuoi recuperarla?");
    if (piuVecchie == 1)
        d += QStringLiteral(" C'è anche un'altra copia di recupero più vecchia: con Sì resta per "
                            "il prossimo avvio, con No si eliminano entrambe.");
    else if (piuVecchie > 1)
        d += QStringLiteral(" Ci sono anche altre %1 copie di recupero più vecchie: con Sì "
                            "restano per il prossimo avvio, con No si eliminano tutte.")
                 .arg(Conteggio(piuVecchie));
    return d;
}

} // namespace

std::string CartellaRecupero()
{
    if (const char* stato = std::getenv("XDG_STATE_HOME"); Assoluto(stato))
        return std::string(stato) + "/vendrisa";
    if (const char* casa = std::getenv("HOME"); Assoluto(casa))
        return std::string(casa) + "/.local/state/vendrisa";
    return {};
}

Recupero::Recupero(DocumentoScheda& documento, Dialoghi& dialoghi, QWidget* padreDialoghi,
                   QObject* parent, int quieteMs, int massimoMs)
    : QObject(parent), documento_(documento), dialoghi_(dialoghi), padre_(padreDialoghi),
      cartella_(CartellaRecupero())
{
    base_ = Prefisso + std::to_string(::getpid()) + '-' +
            QString::number(QRandomGenerator::global()->generate(), 16)
                .rightJustified(8, u'0')
                .toStdString();
    for (QTimer* t : {&quiete_, &massimo_}) {
        t->setSingleShot(true);
        connect(t, &QTimer::timeout, this, &Recupero::scrivi);
    }
    quiete_.setInterval(quieteMs);
    massimo_.setInterval(massimoMs);
    connect(&documento_, &DocumentoScheda::modificata, this, &Recupero::cambiamento);
    // A new name for a card still modified (a Save as that failed) goes into the copy too.
    connect(&documento_, &DocumentoScheda::didascaliaCambiata, this, [this] {
        if (documento_.Modificato())
            cambiamento();
    });
    connect(&documento_, &DocumentoScheda::indicatoreCambiato, this, [this] {
        if (!documento_.Modificato())
            rimuovi();
    });
    connect(&documento_, &DocumentoScheda::modificheAbbandonate, this, &Recupero::rimuovi);
    // A failure said on the window's status line: a message box on every copy would stop
    // the typing it is there to protect.
    if (auto* finestra = qobject_cast<TMainForm*>(padreDialoghi))
        connect(this, &Recupero::copiaNonScritta, finestra, &TMainForm::mostraAvviso);
}

// A copy still there when the program ends (the card neither saved nor given up) stays,
// for the next start to offer.
Recupero::~Recupero()
{
    if (fdBlocco_ >= 0)
        ::close(fdBlocco_);
}

QString Recupero::percorsoCopia() const
{
    return QFile::decodeName(percorso(base_, Copia).c_str());
}

std::string Recupero::percorso(const std::string& base, const char* estensione) const
{
    return cartella_ + '/' + base + estensione;
}

void Recupero::cambiamento()
{
    quiete_.start();
    if (!massimo_.isActive())
        massimo_.start();
}

std::string Recupero::prendiBlocco()
{
    if (fdBlocco_ >= 0)
        return {};
    if (cartella_.empty())
        return "nessuna cartella per le copie (HOME non \xC3\xA8 impostata)";
    if (std::string causa = CreaCartelle(cartella_); !causa.empty())
        return causa;
    int errore = 0;
    fdBlocco_ = Blocca(AT_FDCWD, percorso(base_, ".blocco"), &errore);
    if (fdBlocco_ < 0)
        return cartella_ + ": " + Spiegazione(errore);
    return {};
}

void Recupero::nonScritta(const std::string& causa)
{
    // Once until a copy is written again: each change tries anew, and would say it anew.
    if (std::exchange(nonScrittaDetto_, true))
        return;
    std::fprintf(stderr, "vendrisa: copia di recupero non scritta: %s\n", causa.c_str());
    emit copiaNonScritta(QStringLiteral("Copia di recupero non scritta: ") +
                         QString::fromUtf8(causa.c_str()));
}

void Recupero::scrivi()
{
    quiete_.stop();
    massimo_.stop();
    if (!documento_.Modificato())
        return;
    if (const std::string causa = prendiBlocco(); !causa.empty()) {
        nonScritta(causa);
        return;
    }
    // A failed copy must not disturb typing: it is tried again at the next change.
    try {
        const QString nome = documento_.NomeFile();
        if (!nomePresente_ || nome != nomeScritto_) {
            ScriviPrivato(percorso(base_, ".nome"), nome.toUtf8().toStdString());
            nomeScritto_ = nome;
            nomePresente_ = true;
        }
        ScriviPrivato(percorso(base_, Copia), SerializzaScheda(documento_.schedaCorrente()));
    } catch (const ErroreIO& e) {
        nonScritta(Causa(e));
        return;
    } catch (const std::exception& e) {
        nonScritta(e.what());
        return;
    }
    nonScrittaDetto_ = false;
    emit copiaScritta();
}

void Recupero::rimuovi()
{
    quiete_.stop();
    massimo_.stop();
    if (fdBlocco_ < 0)
        return;
    Togli(AT_FDCWD, cartella_ + '/' + base_);
    ::close(fdBlocco_);
    fdBlocco_ = -1;
    nomePresente_ = false;
}

void Recupero::offriRecupero()
{
    // The folder as the writer accepts it, held open: every name below is taken in it.
    const int cartella = ApriCartellaDiStato(cartella_);
    if (cartella < 0)
        return;
    const std::vector<CopiaRimasta> copie = CopieRimaste(cartella, base_);
    // A copy whose lock is free now; its lock is held until the answer.
    auto libera = [&](const std::string& base) {
        const int fd = Blocca(cartella, base + ".blocco");
        if (fd < 0)
            return -1; // its process is alive
        // Another editor starting at the same time may have taken it meanwhile.
        if (!CopiaValida(cartella, base)) {
            ::unlinkat(cartella, (base + ".blocco").c_str(), 0);
            ::close(fd);
            return -1;
        }
        return fd;
    };
    bool recuperata = false;
    for (size_t i = 0; i < copie.size() && !recuperata; ++i) {
        const std::string& base = copie[i].base;
        const int blocco = libera(base);
        if (blocco < 0)
            continue;
        size_t piuVecchie = 0;
        for (size_t j = i + 1; j < copie.size(); ++j) {
            if (const int fd = libera(copie[j].base); fd >= 0) {
                ++piuVecchie;
                ::close(fd);
            }
        }
        const QString nome = NomeDellaCopia(cartella, base);
        const Dialoghi::Risposta risposta =
            dialoghi_.messaggio(padre_, Domanda(nome, piuVecchie), QStringLiteral("Recupero"),
                                Dialoghi::Pulsanti::SiNo, Dialoghi::Icona::Nessuna);
        if (risposta == Dialoghi::Risposta::Si) {
            const FileDiStato letto =
                LeggiFileDiStato(cartella, base + Copia, LimiteFile, Collegamenti::Rifiutati);
            try {
                if (!letto.letto()) {
                    dialoghi_.errore(
                        padre_, letto.esito == EsitoStato::Errore
                                    ? QString::fromUtf8(ErroreIO::daErrno(letto.errore).what())
                                    : QStringLiteral("Copia di recupero non letta: ") +
                                          QString::fromUtf8(letto.descrizione(LimiteFile).c_str()));
                } else if (const RisultatoLettura r = LeggiSchedaDa(letto.dati); r.ok()) {
                    documento_.Recupera(r.scheda, nome);
                    Togli(cartella, base);
                    recuperata = true;
                } else {
                    dialoghi_.errore(padre_, QStringLiteral("Errore nel formato del file letto"));
                }
            } catch (const std::exception& e) {
                dialoghi_.errore(padre_, QString::fromUtf8(e.what()));
            }
            ::close(blocco);
            continue; // one that could not be read stays; the next newest is asked about
        }
        if (risposta == Dialoghi::Risposta::No) {
            Togli(cartella, base);
            for (size_t j = i + 1; j < copie.size(); ++j) {
                if (const int fd = libera(copie[j].base); fd >= 0) {
                    Togli(cartella, copie[j].base);
                    ::close(fd);
                }
            }
        }
        ::close(blocco);
        break;
    }
    ::close(cartella);
    if (recuperata)
        scrivi(); // the recovered card is this process's copy from now on
}

} // namespace vendrisa
