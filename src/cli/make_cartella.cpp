#include "make_cartella.h"

#include "comandi.h"
#include "json_lettura.h"
#include "scheda_json.h"
#include "utf8.h"

#include "card/errore_io.h"
#include "card/formato.h"

#include <cerrno>
#include <cstdio>
#include <vector>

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

bool Esiste(const std::string& percorso, struct stat& st)
{
    return ::lstat(percorso.c_str(), &st) == 0;
}

// Writes the card to percorso without ever replacing a file there: the card goes to a
// temporary name first and is linked in, which fails when the name is taken.
void ScriviNuova(const std::string& cartella, const std::string& percorso, const Scheda& s)
{
    static unsigned contatore = 0;
    const std::string provvisorio = cartella + "/.vd4-make-" + std::to_string(::getpid()) + "-" +
                                    std::to_string(++contatore) + ".tmp";
    ScriviScheda(provvisorio, s);
    if (::link(provvisorio.c_str(), percorso.c_str()) != 0) {
        const int e = errno;
        ::unlink(provvisorio.c_str());
        if (e == EEXIST) {
            throw ErroreRiga{"esiste già (per sostituirla: --sovrascrivi)", EsitoNonValido};
        }
        throw ErroreRiga{ErroreIO::daErrno(e).what(), EsitoErrore};
    }
    ::unlink(provvisorio.c_str());
}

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

    int esito = EsitoOk;
    std::string riga;
    std::size_t numero = 0;
    while (std::getline(in, riga)) {
        ++numero;
        if (riga.find_first_not_of(" \t\r") == std::string::npos) {
            continue;
        }
        const std::string prefisso = "riga " + std::to_string(numero) + ": ";
        std::vector<std::string> errori;
        const std::optional<Scheda> scheda = SchedaDaJson(riga, errori);
        if (!scheda) {
            out.flush();
            for (const std::string& e : errori) {
                err << prefisso << e << '\n';
            }
            err << prefisso << "scheda non scritta\n";
            esito = Peggiore(esito, EsitoNonValido);
            continue;
        }
        std::string nome;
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
                out.flush();
                err << prefisso << (surrogato ? "il nome in \"file\" non è UTF-8 valido" : motivo)
                    << ", scheda non scritta\n";
                esito = Peggiore(esito, EsitoNonValido);
                continue;
            }
            nome = *n;
        } else {
            char numerato[40];
            std::snprintf(numerato, sizeof numerato, "scheda-%05zu.vd4", numero);
            nome = numerato;
        }
        const std::string percorso = o.cartella + "/" + nome;
        try {
            struct stat esistente;
            if (Esiste(percorso, esistente)) {
                if (!o.sovrascrivi) {
                    throw ErroreRiga{"esiste già (per sostituirla: --sovrascrivi)", EsitoNonValido};
                }
                if (!S_ISREG(esistente.st_mode)) {
                    throw ErroreRiga{"esiste e non è un file normale, non viene sostituito",
                                     EsitoNonValido};
                }
                ScriviScheda(percorso, *scheda);
            } else {
                ScriviNuova(o.cartella, percorso, *scheda);
            }
        } catch (const ErroreRiga& e) {
            out.flush();
            err << prefisso << nome << ": " << e.messaggio << ", scheda non scritta\n";
            esito = Peggiore(esito, e.esito);
            continue;
        } catch (const ErroreIO& e) {
            out.flush();
            err << prefisso << nome << ": " << e.what() << ", scheda non scritta\n";
            esito = Peggiore(esito, e.codice() == 0 ? EsitoNonValido : EsitoErrore);
            continue;
        }
        out << prefisso << nome << '\n';
    }
    if (in.bad()) {
        out.flush();
        err << "vd4 make: errore nella lettura dello standard input\n";
        esito = EsitoErrore;
    }
    return esito;
}

} // namespace vendrisa::cli
