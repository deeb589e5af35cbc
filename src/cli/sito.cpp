// vd4 sito: reading the cards, then the folder: a new one beside the target, filled, and
// renamed into place.
#include "sito.h"

#include "avanzamento.h"
#include "comandi.h"
#include "lettura.h"
#include "sito_html.h"

#include "card/errore_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <tuple>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vendrisa::cli
{

namespace
{

constexpr const char* IntestazioneMarcatore = "vd4 sito 1";
constexpr const char* CartellaSchede = "schede";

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

// The names in a folder, without "." and "..".
std::optional<std::vector<std::string>> Voci(const std::string& cartella, int& errore)
{
    DIR* d = ::opendir(cartella.c_str());
    if (!d) {
        errore = errno;
        return std::nullopt;
    }
    std::vector<std::string> voci;
    while (const dirent* v = ::readdir(d)) {
        const std::string nome = v->d_name;
        if (nome != "." && nome != "..") {
            voci.push_back(nome);
        }
    }
    ::closedir(d);
    return voci;
}

bool FileNormale(const std::string& percorso)
{
    struct stat st;
    return ::lstat(percorso.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Cartella(const std::string& percorso)
{
    struct stat st;
    return ::lstat(percorso.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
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

// What an earlier run wrote, from the marker; nullopt when the folder holds no valid marker.
std::optional<std::set<std::string>> LeggiMarcatore(const std::string& cartella)
{
    const std::string percorso = cartella + "/" + FileMarcatoreSito;
    if (!FileNormale(percorso)) {
        return std::nullopt;
    }
    FILE* f = std::fopen(percorso.c_str(), "rb");
    if (!f) {
        return std::nullopt;
    }
    std::string testo;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        testo.append(buf, n);
    }
    const bool errore = std::ferror(f) != 0;
    std::fclose(f);
    if (errore) {
        return std::nullopt;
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

enum class StatoDestinazione { Assente, Vuota, SitoPrecedente };

// Whether the target may be replaced, and what of it was written by an earlier run. Throws
// ErroreSito naming why not.
StatoDestinazione ControllaDestinazione(const std::string& uscita, std::set<std::string>& nostri)
{
    struct stat st;
    if (::lstat(uscita.c_str(), &st) != 0) {
        if (errno == ENOENT) {
            return StatoDestinazione::Assente;
        }
        throw ErroreSito{uscita + ": " + Messaggio(errno)};
    }
    if (!S_ISDIR(st.st_mode)) {
        throw ErroreSito{uscita + ": esiste e non è una cartella, non viene sostituito"};
    }
    int e = 0;
    const auto voci = Voci(uscita, e);
    if (!voci) {
        throw ErroreSito{uscita + ": " + Messaggio(e)};
    }
    if (voci->empty()) {
        return StatoDestinazione::Vuota;
    }
    const std::string rifiuto = uscita + ": la cartella non è vuota e non contiene solo un sito "
                                         "scritto da vd4 sito, non viene sostituita";
    const auto elenco = LeggiMarcatore(uscita);
    if (!elenco) {
        throw ErroreSito{rifiuto};
    }
    const auto estraneo = [&](const std::string& nome) {
        return ErroreSito{rifiuto + " (" + nome + " non è stato scritto da vd4 sito)"};
    };
    for (const std::string& v : *voci) {
        if (v == FileMarcatoreSito) {
            continue;
        }
        if (v == CartellaSchede && Cartella(uscita + "/" + v)) {
            const auto sotto = Voci(uscita + "/" + v, e);
            if (!sotto) {
                throw ErroreSito{uscita + "/" + v + ": " + Messaggio(e)};
            }
            for (const std::string& s : *sotto) {
                const std::string nome = v + "/" + s;
                if (!elenco->count(nome) || !FileNormale(uscita + "/" + nome)) {
                    throw estraneo(uscita + "/" + nome);
                }
            }
        } else if (!elenco->count(v) || !FileNormale(uscita + "/" + v)) {
            throw estraneo(uscita + "/" + v);
        }
    }
    nostri = *elenco;
    return StatoDestinazione::SitoPrecedente;
}

// Removes what a run wrote into cartella (the names of its marker), then the folder if
// nothing else is left in it. Returns whether the folder is gone.
bool RimuoviSito(const std::string& cartella, const std::set<std::string>& nomi)
{
    for (const std::string& n : nomi) {
        if (FileNormale(cartella + "/" + n)) {
            ::unlink((cartella + "/" + n).c_str());
        }
    }
    ::unlink((cartella + "/" + FileMarcatoreSito).c_str());
    ::rmdir((cartella + "/" + CartellaSchede).c_str());
    return ::rmdir(cartella.c_str()) == 0;
}

// The new folder beside the target, and every file written into it.
class CartellaNuova
{
public:
    explicit CartellaNuova(const std::string& uscita)
    {
        std::string modello = Padre(uscita) + "/." + Nome(uscita) + ".vd4-sito-XXXXXX";
        if (!::mkdtemp(modello.data())) {
            throw ErroreSito{Padre(uscita) + ": " + Messaggio(errno)};
        }
        percorso_ = modello;
    }
    ~CartellaNuova()
    {
        if (!percorso_.empty()) {
            RimuoviSito(percorso_, scritti_);
        }
    }
    CartellaNuova(const CartellaNuova&) = delete;
    CartellaNuova& operator=(const CartellaNuova&) = delete;

    const std::string& percorso() const { return percorso_; }

    void sottocartella(const std::string& nome)
    {
        if (::mkdir((percorso_ + "/" + nome).c_str(), 0777) != 0) {
            throw ErroreSito{percorso_ + "/" + nome + ": " + Messaggio(errno)};
        }
    }

    void scrivi(const std::string& nome, std::string_view dati)
    {
        const std::string p = percorso_ + "/" + nome;
        const int fd =
            ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            throw ErroreSito{p + ": " + Messaggio(errno)};
        }
        if (nome != FileMarcatoreSito) {
            scritti_.insert(nome);
        }
        std::size_t fatti = 0;
        while (fatti < dati.size()) {
            const ssize_t n = ::write(fd, dati.data() + fatti, dati.size() - fatti);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                const int e = n < 0 ? errno : ENOSPC;
                ::close(fd);
                throw ErroreSito{p + ": " + Messaggio(e)};
            }
            fatti += static_cast<std::size_t>(n);
        }
        if (::close(fd) != 0) {
            throw ErroreSito{p + ": " + Messaggio(errno)};
        }
    }

    const std::set<std::string>& scritti() const { return scritti_; }

    // The folder is now someone else's to keep: the destructor leaves it.
    void consegnato() { percorso_.clear(); }

private:
    std::string percorso_;
    std::set<std::string> scritti_;
};

mode_t ModoCartella()
{
    const mode_t maschera = ::umask(0);
    ::umask(maschera);
    return 0777 & ~maschera;
}

std::string NomePagina(std::size_t numero)
{
    char nome[32];
    std::snprintf(nome, sizeof nome, "%s/%05zu.html", CartellaSchede, numero);
    return nome;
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
    try {
        std::set<std::string> nostri;
        ControllaDestinazione(uscita, nostri);
    } catch (const ErroreSito& e) {
        err << e.messaggio << '\n';
        return EsitoErrore;
    }

    Avanzamento avanzamento(err, o.avanzamento, "vd4 sito");
    int esito = EsitoOk;
    std::vector<SchedaSito> schede;
    for (std::size_t i = 0; i < o.file.size(); ++i) {
        avanzamento.mostra("lettura", i, o.file.size());
        LetturaScheda l = LeggiPerComando(o.file[i]);
        if (!l.avviso.empty()) {
            avanzamento.messaggio() << l.avviso << '\n';
        }
        esito = Peggiore(esito, l.esito);
        if (!l.scheda) {
            avanzamento.messaggio() << l.messaggio << '\n';
            continue;
        }
        schede.push_back({std::move(*l.scheda), {}});
    }
    if (schede.empty()) {
        avanzamento.messaggio() << "vd4 sito: nessuna scheda valida, " << o.uscita
                                << " non è stato scritto\n";
        return Peggiore(esito, EsitoNonValido);
    }

    // By title, case and accents aside; cards without a title last; ties keep the file order.
    struct Posto {
        bool senzaTitolo;
        std::string chiave;
        std::size_t indice;
    };
    std::vector<Posto> ordine;
    ordine.reserve(schede.size());
    for (std::size_t i = 0; i < schede.size(); ++i) {
        const std::string& t = schede[i].scheda.valore(Campo::ETitolo);
        const auto inizio = t.find_first_not_of(' ');
        ordine.push_back(
            {inizio == std::string::npos,
             inizio == std::string::npos ? std::string() : ChiaveOrdine(t.substr(inizio)), i});
    }
    std::stable_sort(ordine.begin(), ordine.end(), [](const Posto& a, const Posto& b) {
        return std::tie(a.senzaTitolo, a.chiave) < std::tie(b.senzaTitolo, b.chiave);
    });
    std::vector<SchedaSito> ordinate;
    ordinate.reserve(schede.size());
    for (std::size_t i = 0; i < ordine.size(); ++i) {
        ordinate.push_back(std::move(schede[ordine[i].indice]));
        ordinate.back().pagina = NomePagina(i + 1);
    }

    try {
        CartellaNuova nuova(uscita);
        nuova.sottocartella(CartellaSchede);
        for (std::size_t i = 0; i < ordinate.size(); ++i) {
            avanzamento.mostra("pagine", i, ordinate.size());
            nuova.scrivi(ordinate[i].pagina, PaginaScheda(ordinate[i].scheda));
        }
        avanzamento.mostra("pagine", ordinate.size(), ordinate.size());
        nuova.scrivi("index.html", PaginaIndice(ordinate));
        nuova.scrivi("dati.js", DatiRicerca(ordinate));
        nuova.scrivi("stile.css", FoglioStile());
        nuova.scrivi("ricerca.js", ScriptRicerca());
        nuova.scrivi("avvio.js", ScriptAvvio());
        std::string marcatore = std::string(IntestazioneMarcatore) + "\n";
        for (const std::string& n : nuova.scritti()) {
            marcatore += n + "\n";
        }
        nuova.scrivi(FileMarcatoreSito, marcatore);
        if (::chmod(nuova.percorso().c_str(), ModoCartella()) != 0) {
            throw ErroreSito{nuova.percorso() + ": " + Messaggio(errno)};
        }
        // On disk before it takes the old site's place: one flush for all the files.
        const int fd = ::open(nuova.percorso().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0 || ::syncfs(fd) != 0) {
            const int e = errno;
            if (fd >= 0) {
                ::close(fd);
            }
            throw ErroreSito{nuova.percorso() + ": " + Messaggio(e)};
        }
        ::close(fd);

        // Checked again now: the folder may have changed while the pages were written.
        std::set<std::string> vecchi;
        const StatoDestinazione stato = ControllaDestinazione(uscita, vecchi);
        if (stato == StatoDestinazione::SitoPrecedente) {
            // One atomic swap: the old site ends up under the new folder's temporary name.
            if (::renameat2(AT_FDCWD, nuova.percorso().c_str(), AT_FDCWD, uscita.c_str(),
                            RENAME_EXCHANGE) != 0) {
                throw ErroreSito{uscita + ": " + Messaggio(errno)};
            }
            const std::string vecchio = nuova.percorso();
            nuova.consegnato();
            if (!RimuoviSito(vecchio, vecchi)) {
                avanzamento.messaggio() << "vd4 sito: la copia precedente del sito contiene "
                                           "file non suoi e resta in "
                                        << vecchio << '\n';
            }
        } else {
            // rename() replaces an empty folder and refuses one that is not.
            if (::rename(nuova.percorso().c_str(), uscita.c_str()) != 0) {
                throw ErroreSito{uscita + ": " + Messaggio(errno)};
            }
            nuova.consegnato();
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
