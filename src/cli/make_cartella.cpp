#include "make_cartella.h"

#include "comandi.h"
#include "json_lettura.h"
#include "righe_limitate.h"
#include "scheda_json.h"
#include "utf8.h"

#include "card/errore_io.h"
#include "card/formato.h"

#include "card/file_sicuro.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vendrisa::cli
{

namespace
{

constexpr std::size_t LunghezzaMassimaNome = 255;

struct ErroreRiga {
    std::string messaggio;
    int esito;
};

// The value of the "file" key of an object, if it is a string and occurs once.
std::optional<std::u32string> ChiaveFile(std::string_view riga)
{
    ErroreJson errore;
    const std::optional<ValoreJson> v = AnalizzaJson(riga, errore);
    if (!v || v->tipo != ValoreJson::Tipo::Oggetto) {
        return std::nullopt;
    }
    std::optional<std::u32string> r;
    for (const MembroJson& m : v->membri) {
        if (m.chiave == U"file" && m.valore.tipo == ValoreJson::Tipo::Stringa) {
            r = m.valore.testo;
        }
    }
    return r;
}

// Cards go to disk in batches: each batch is flushed once, then renamed into place card by
// card. A batch this size keeps the descriptors it holds well under the usual limit of 1024.
constexpr std::size_t SchedePerLotto = 256;

// Temporaries of the earlier form, ".vd4-make-PID-N.tmp", that a killed run left: they took
// no lock, so only the dead process's own are removed.
void RimuoviProvvisoriVecchi(const std::string& cartella)
{
    DIR* d = ::opendir(cartella.c_str());
    if (!d) {
        return;
    }
    while (const dirent* v = ::readdir(d)) {
        unsigned long pid = 0, n = 0;
        char coda[8] = {};
        if (std::sscanf(v->d_name, ".vd4-make-%lu-%lu%7s", &pid, &n, coda) != 3 ||
            std::string(coda) != ".tmp" || pid == 0) {
            continue;
        }
        const std::string p = cartella + "/" + v->d_name;
        struct stat st = {};
        if (::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            ::unlink(p.c_str());
        }
    }
    ::closedir(d);
}

// The message and exit code of a card that could not be written.
std::pair<std::string, int> Mancata(const ErroreIO& e)
{
    if (e.codice() == ErroreIO::codiceDaErrno(EEXIST)) {
        // Taken meanwhile by another program.
        return {"esiste già (per sostituirla: --sovrascrivi), scheda non scritta", EsitoNonValido};
    }
    return {std::string(e.what()) + ", scheda non scritta",
            e.codice() == 0 ? EsitoNonValido : EsitoErrore};
}

// What one input line gave, reported in input order once its batch is on disk.
struct EsitoRiga {
    std::string prefisso; // "riga N: "
    std::string nome;     // the card's file name; empty when the line named none
    std::string errore;   // empty: made
    int esito = EsitoOk;
    bool inAttesa = false; // waits for its batch
};

} // namespace

std::optional<std::string> NomeSchedaInCartella(const std::string& daJson, std::string& motivo)
{
    if (daJson.empty()) {
        motivo = "il nome in \"file\" è vuoto";
        return std::nullopt;
    }
    if (daJson.find('/') != std::string::npos) {
        motivo = "il nome in \"file\" contiene \"/\" (per numerare le schede: --numera)";
        return std::nullopt;
    }
    if (daJson[0] == '.') {
        motivo = "il nome in \"file\" comincia con \".\"";
        return std::nullopt;
    }
    for (std::size_t i = 0; i < daJson.size();) {
        char32_t c;
        const std::size_t n = DecodificaUtf8(daJson, i, c);
        if (n == 0 || c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
            motivo = "il nome in \"file\" contiene un carattere di controllo o non valido";
            return std::nullopt;
        }
        i += n;
    }
    std::string nome = daJson;
    if (nome.size() < 4 || nome.compare(nome.size() - 4, 4, ".vd4") != 0) {
        nome += ".vd4";
    }
    if (nome.size() > LunghezzaMassimaNome) {
        motivo = "il nome in \"file\" è troppo lungo";
        return std::nullopt;
    }
    return nome;
}

int ComandoMakeCartella(const OpzioniMakeCartella& o, std::istream& in, std::ostream& out,
                        std::ostream& err)
{
    struct stat st;
    if (::mkdir(o.cartella.c_str(), 0777) != 0 && errno != EEXIST) {
        err << o.cartella << ": " << ErroreIO::daErrno(errno).what() << '\n';
        return EsitoErrore;
    }
    if (::stat(o.cartella.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        err << o.cartella << ": non è una cartella\n";
        return EsitoErrore;
    }

    RimuoviProvvisoriVecchi(o.cartella);
    std::unique_ptr<LottoDiScritture> lotto;
    try {
        lotto = std::make_unique<LottoDiScritture>(o.cartella, ".vd4-make-");
    } catch (const ErroreIO& e) {
        err << o.cartella << ": " << e.what() << '\n';
        return EsitoErrore;
    }

    int esito = EsitoOk;
    std::vector<EsitoRiga> righe;
    // The names made (or waiting) in this run, with their line: a second line with the same
    // name would overwrite the first one's card.
    std::map<std::string, std::size_t> fatte;
    const auto riporta = [&] {
        const std::vector<std::exception_ptr> esiti = lotto->Conferma();
        std::size_t i = 0;
        for (EsitoRiga& r : righe) {
            if (!r.inAttesa) {
                continue;
            }
            if (i < esiti.size() && esiti[i]) {
                try {
                    std::rethrow_exception(esiti[i]);
                } catch (const ErroreIO& e) {
                    std::tie(r.errore, r.esito) = Mancata(e);
                } catch (const std::exception& e) {
                    r.errore = std::string(e.what()) + ", scheda non scritta";
                    r.esito = EsitoErrore;
                }
            }
            ++i;
        }
        for (const EsitoRiga& r : righe) {
            if (r.errore.empty()) {
                out << r.prefisso << r.nome << '\n';
                continue;
            }
            out.flush();
            err << r.prefisso << (r.nome.empty() ? "" : r.nome + ": ") << r.errore << '\n';
            esito = Peggiore(esito, r.esito);
        }
        righe.clear();
    };

    std::string riga;
    std::size_t numero = 0;
    bool troppoLunga = false;
    while (LeggiRigaLimitata(in, riga, LimiteSchedaJson, troppoLunga)) {
        ++numero;
        if (troppoLunga) {
            EsitoRiga r;
            r.prefisso = "riga " + std::to_string(numero) + ": ";
            r.errore = MessaggioJsonTroppoGrande() + "\n" + r.prefisso + "scheda non scritta";
            r.esito = EsitoNonValido;
            righe.push_back(std::move(r));
            continue;
        }
        if (riga.find_first_not_of(" \t\r") == std::string::npos) {
            continue;
        }
        EsitoRiga r;
        r.prefisso = "riga " + std::to_string(numero) + ": ";
        std::vector<std::string> errori;
        const std::optional<Scheda> scheda = SchedaDaJson(riga, errori);
        if (!scheda) {
            for (std::size_t i = 0; i < errori.size(); ++i) {
                r.errore += errori[i] + "\n" + r.prefisso;
            }
            r.errore += "scheda non scritta";
            r.esito = EsitoNonValido;
            righe.push_back(std::move(r));
            continue;
        }
        const std::optional<std::u32string> chiave = o.numera ? std::nullopt : ChiaveFile(riga);
        if (chiave) {
            std::string motivo;
            bool surrogato = false;
            for (char32_t c : *chiave) {
                surrogato = surrogato || (c >= 0xD800 && c <= 0xDFFF);
            }
            const std::optional<std::string> n =
                surrogato ? std::nullopt : NomeSchedaInCartella(Utf8Da(*chiave), motivo);
            if (!n) {
                r.errore = (surrogato ? "il nome in \"file\" non è UTF-8 valido" : motivo) +
                           std::string(", scheda non scritta");
                r.esito = EsitoNonValido;
                righe.push_back(std::move(r));
                continue;
            }
            r.nome = *n;
        } else {
            char numerato[40];
            std::snprintf(numerato, sizeof numerato, "scheda-%05zu.vd4", numero);
            r.nome = numerato;
        }
        const std::string percorso = o.cartella + "/" + r.nome;
        try {
            if (const auto prima = fatte.find(r.nome); prima != fatte.end()) {
                throw ErroreRiga{"ha lo stesso nome della scheda della riga " +
                                     std::to_string(prima->second) + ", scheda non scritta",
                                 EsitoNonValido};
            }
            struct stat esistente = {};
            if (::lstat(percorso.c_str(), &esistente) == 0) {
                if (!o.sovrascrivi) {
                    throw ErroreRiga{
                        "esiste già (per sostituirla: --sovrascrivi), scheda non scritta",
                        EsitoNonValido};
                }
                if (!S_ISREG(esistente.st_mode)) {
                    throw ErroreRiga{
                        "esiste e non è un file normale, non viene sostituito, scheda non scritta",
                        EsitoNonValido};
                }
            }
            r.inAttesa = lotto->Aggiungi(r.nome, DatiDaScrivere(*scheda), o.sovrascrivi);
            fatte.emplace(r.nome, numero);
        } catch (const ErroreRiga& e) {
            r.errore = e.messaggio;
            r.esito = e.esito;
        } catch (const ErroreIO& e) {
            std::tie(r.errore, r.esito) = Mancata(e);
        }
        righe.push_back(std::move(r));
        if (lotto->Quante() >= SchedePerLotto) {
            riporta();
        }
    }
    riporta();
    if (in.bad()) {
        out.flush();
        err << "vd4 make: errore nella lettura dello standard input\n";
        esito = EsitoErrore;
    }
    return esito;
}

} // namespace vendrisa::cli
