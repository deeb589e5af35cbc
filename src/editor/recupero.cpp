#include "recupero.h"

#include "card/file_sicuro.h"
#include "card/formato.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace vendrisa
{

namespace
{

const char* const Prefisso = "recupero-";

bool Assoluto(const char* v)
{
    return v && v[0] == '/';
}

// Every missing folder on the way gets 0700: the copies are the user's own.
bool CreaCartelle(const std::string& cartella)
{
    for (size_t i = 1; i <= cartella.size(); ++i) {
        if (i < cartella.size() && cartella[i] != '/')
            continue;
        const std::string parte = cartella.substr(0, i);
        if (::mkdir(parte.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st = {};
    return ::lstat(cartella.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

// The safe save keeps an existing file's permission bits: the file is made 0600 first.
void ScriviPrivato(const std::string& percorso, const std::string& dati)
{
    const int fd = ::open(percorso.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    SalvaFileSicuro(percorso, dati);
}

// Locks the lock file of a copy without waiting; -1 when another process holds it.
int Blocca(const std::string& percorso)
{
    const int fd =
        ::open(percorso.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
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
    return QFile::decodeName(percorso(base_, ".vd4").c_str());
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

bool Recupero::prendiBlocco()
{
    if (fdBlocco_ >= 0)
        return true;
    if (cartella_.empty() || !CreaCartelle(cartella_))
        return false;
    fdBlocco_ = Blocca(percorso(base_, ".blocco"));
    return fdBlocco_ >= 0;
}

void Recupero::scrivi()
{
    quiete_.stop();
    massimo_.stop();
    if (!documento_.Modificato() || !prendiBlocco())
        return;
    // A failed copy must not disturb typing: it is tried again at the next change.
    try {
        const QString nome = documento_.NomeFile();
        if (!nomePresente_ || nome != nomeScritto_) {
            ScriviPrivato(percorso(base_, ".nome"), nome.toUtf8().toStdString());
            nomeScritto_ = nome;
            nomePresente_ = true;
        }
        ScriviPrivato(percorso(base_, ".vd4"), SerializzaScheda(documento_.schedaCorrente()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vendrisa: copia di recupero non scritta: %s\n", e.what());
        return;
    }
    emit copiaScritta();
}

void Recupero::rimuovi()
{
    quiete_.stop();
    massimo_.stop();
    if (fdBlocco_ < 0)
        return;
    ::unlink(percorso(base_, ".vd4").c_str());
    ::unlink(percorso(base_, ".nome").c_str());
    ::unlink(percorso(base_, ".blocco").c_str());
    ::close(fdBlocco_);
    fdBlocco_ = -1;
    nomePresente_ = false;
}

void Recupero::offriRecupero()
{
    if (cartella_.empty())
        return;
    QDir cartella(QFile::decodeName(cartella_.c_str()));
    const QStringList copie =
        cartella.entryList({QString::fromLatin1(Prefisso) + QStringLiteral("*.vd4")},
                           QDir::Files | QDir::Hidden, QDir::Time);
    for (const QString& copia : copie) {
        const std::string base = QFile::encodeName(copia.chopped(4)).toStdString();
        if (base == base_)
            continue;
        const int fd = Blocca(percorso(base, ".blocco"));
        if (fd < 0)
            continue; // its process is alive
        // Another editor starting at the same time may have taken it meanwhile.
        struct stat st = {};
        if (::lstat(percorso(base, ".vd4").c_str(), &st) != 0) {
            ::unlink(percorso(base, ".blocco").c_str());
            ::close(fd);
            continue;
        }
        QFile fileNome(QFile::decodeName(percorso(base, ".nome").c_str()));
        QString nome;
        if (fileNome.open(QIODevice::ReadOnly))
            nome = QString::fromUtf8(fileNome.readAll());
        const QString domanda =
            nome.isEmpty()
                ? QStringLiteral("È rimasta una copia di recupero di una scheda senza nome, non "
                                 "salvata. Vuoi recuperarla?")
                : QStringLiteral("È rimasta una copia di recupero della scheda ") +
                      NomeSenzaCartella(nome) + QStringLiteral(", non salvata. Vuoi recuperarla?");
        const Dialoghi::Risposta risposta =
            dialoghi_.messaggio(padre_, domanda, QStringLiteral("Recupero"),
                                Dialoghi::Pulsanti::SiNo, Dialoghi::Icona::Nessuna);
        bool recuperata = false;
        bool togli = risposta == Dialoghi::Risposta::No;
        if (risposta == Dialoghi::Risposta::Si) {
            try {
                const RisultatoLettura letto = LeggiScheda(percorso(base, ".vd4"));
                if (letto.ok()) {
                    documento_.Recupera(letto.scheda, nome);
                    recuperata = togli = true;
                } else {
                    dialoghi_.errore(padre_, QStringLiteral("Errore nel formato del file letto"));
                }
            } catch (const std::exception& e) {
                dialoghi_.errore(padre_, QString::fromUtf8(e.what()));
            }
        }
        if (togli) {
            ::unlink(percorso(base, ".vd4").c_str());
            ::unlink(percorso(base, ".nome").c_str());
            ::unlink(percorso(base, ".blocco").c_str());
        }
        ::close(fd);
        if (recuperata) {
            scrivi(); // the recovered card is this process's copy from now on
            return;
        }
    }
}

} // namespace vendrisa
