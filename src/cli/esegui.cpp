// Command line parsing, help and version: everything between main() and the commands.
#include "comandi.h"

#include "make_cartella.h"
#include "sito.h"
#include "utf8.h"
#include "xlsx.h"

#include <new>
#include <optional>

#ifndef VENDRISA_VERSIONE
#define VENDRISA_VERSIONE "4.0.0"
#endif

namespace vendrisa::cli
{

namespace
{

// What Analizza throws for a command line it refuses; EseguiSenzaGuardia catches it and prints
// messaggio with the short usage. It does not derive from std::exception, so a handler for that
// type would let it pass.
struct ErroreUso {
    std::string messaggio;
};

// The command line after parsing. The optional fields keep "not given" apart from a given value,
// which is how a repeated option is noticed. Once Analizza returns with aiuto false, uscita is set
// for pdf, sito and xlsx, and a make without cartella has exactly one entry in file;
// EseguiSenzaGuardia uses them without looking again.
struct Comando {
    std::string nome;
    std::vector<std::string> file;
    std::optional<std::string> uscita;       // pdf, sito, xlsx -o
    std::optional<std::string> titolo;       // sito, pdf --libretto --titolo
    std::optional<std::string> introduzione; // sito, pdf --libretto --introduzione
    bool libretto = false;                   // pdf --libretto
    std::optional<std::string> cartella;     // make -d
    bool numera = false;                     // make -d --numera
    bool sovrascrivi = false;                // make -d --sovrascrivi
    OpzioniCsv csv;
    bool aiuto = false;
};

// Works in two steps: the loop takes options and file names in whatever order they come, then the
// checks after it look at combinations that can be judged only once everything has been read. The
// first thing wrong is thrown as ErroreUso.
Comando Analizza(const std::vector<std::string>& argomenti)
{
    Comando c;
    if (argomenti.empty()) {
        throw ErroreUso{"manca il comando"};
    }
    c.nome = argomenti[0];
    // The name is settled before the loop because it decides which options are accepted. A new
    // command has to be added here and get its own branch in EseguiSenzaGuardia, whose last branch
    // treats whatever is left as pdf.
    if (c.nome != "check" && c.nome != "json" && c.nome != "csv" && c.nome != "make" &&
        c.nome != "pdf" && c.nome != "sito" && c.nome != "xlsx") {
        throw ErroreUso{"comando sconosciuto \"" + c.nome + "\""};
    }
    bool soloFile = false;
    for (std::size_t i = 1; i < argomenti.size(); ++i) {
        const std::string& a = argomenti[i];
        // A lone "-" and an empty argument are shorter than two characters and so count as file
        // names, as does everything after "--": check -- -a.vd4 reads a file called -a.vd4.
        if (soloFile || a.size() < 2 || a[0] != '-') {
            c.file.push_back(a);
        } else if (a == "--") {
            soloFile = true;
        } else if (a == "-h" || a == "--help") {
            // The loop goes on after this, so an unknown option later in the line is still
            // refused.
            c.aiuto = true;
        } else if (c.nome == "csv" && a == "--bom") {
            c.csv.bom = true;
        } else if (c.nome == "csv" && a == "--etichette") {
            c.csv.intestazione = Intestazione::Etichette;
        } else if (c.nome == "csv" && a == "--raw") {
            c.csv.testo = TestoCsv::Grezzo;
        } else if (c.nome == "make" &&
                   (a == "-d" || a == "--cartella" || a.rfind("--cartella=", 0) == 0)) {
            // Tested before the value is taken, so -d A -d B stops here instead of letting B
            // replace A.
            if (c.cartella) {
                throw ErroreUso{"l'opzione -d è ripetuta"};
            }
            if (a.rfind("--cartella=", 0) == 0) {
                // 11 is the length of "--cartella=": from --cartella=schede this leaves schede.
                c.cartella = a.substr(11);
            } else if (i + 1 < argomenti.size()) {
                // The next argument is taken as it is, even when it begins with a dash, and ++i
                // keeps the loop from reading it again as an option or a file.
                c.cartella = argomenti[++i];
            } else {
                throw ErroreUso{"manca il nome della cartella dopo " + a};
            }
            if (c.cartella->empty()) {
                throw ErroreUso{"il nome della cartella è vuoto"};
            }
        } else if (c.nome == "make" && a == "--numera") {
            c.numera = true;
        } else if (c.nome == "make" && a == "--sovrascrivi") {
            c.sovrascrivi = true;
        } else if (c.nome == "pdf" && a == "--libretto") {
            c.libretto = true;
        } else if ((c.nome == "sito" || c.nome == "pdf") &&
                   (a == "--titolo" || a.rfind("--titolo=", 0) == 0 || a == "--introduzione" ||
                    a.rfind("--introduzione=", 0) == 0)) {
            // The branch has let in just the two options, each alone or with "=", so the prefix is
            // enough to tell them apart.
            const bool titolo = a.rfind("--titolo", 0) == 0;
            std::optional<std::string>& valore = titolo ? c.titolo : c.introduzione;
            const std::string opzione = titolo ? "--titolo" : "--introduzione";
            if (valore) {
                throw ErroreUso{"l'opzione " + opzione + " è ripetuta"};
            }
            // Longer than the bare option means the "=" form. For --titolo=Mostra, opzione has 8
            // characters, so the value starts at 9 and is Mostra.
            if (a.size() > opzione.size()) {
                valore = a.substr(opzione.size() + 1);
            } else if (i + 1 < argomenti.size()) {
                valore = argomenti[++i];
            } else {
                throw ErroreUso{titolo ? "manca il titolo dopo " + a
                                       : "manca il nome del file dopo " + a};
            }
            const std::string di = c.nome == "sito" ? "del sito" : "del libretto";
            if (valore->empty()) {
                throw ErroreUso{titolo ? "il titolo " + di + " è vuoto"
                                       : "il nome del file dell'introduzione è vuoto"};
            }
            // Utf8Sostituito changes a text only where it holds bytes that are not UTF-8, so a
            // difference means the title is refused. The introduction is a file name, which need
            // not be UTF-8, and is not tested.
            if (titolo && Utf8Sostituito(*valore) != *valore) {
                throw ErroreUso{"il titolo " + di + " non è testo UTF-8"};
            }
        } else if ((c.nome == "pdf" || c.nome == "sito" || c.nome == "xlsx") &&
                   (a == "-o" || a == "--output" || a.rfind("--output=", 0) == 0)) {
            if (c.uscita) {
                throw ErroreUso{"l'opzione -o è ripetuta"};
            }
            if (a.rfind("--output=", 0) == 0) {
                c.uscita = a.substr(9);
            } else if (i + 1 < argomenti.size()) {
                c.uscita = argomenti[++i];
            } else {
                throw ErroreUso{"manca il nome del file dopo " + a};
            }
            if (c.uscita->empty()) {
                throw ErroreUso{c.nome == "pdf"    ? "il nome del file PDF è vuoto"
                                : c.nome == "sito" ? "il nome della cartella del sito è vuoto"
                                                   : "il nome del file XLSX è vuoto"};
            }
        } else {
            // An option of another command ends here too: json --bom is refused as unknown.
            throw ErroreUso{"opzione sconosciuta \"" + a + "\""};
        }
    }
    // Help leaves before the checks below, so pdf --help is enough without files or -o.
    if (c.aiuto) {
        return c;
    }
    if (c.nome == "make" && c.cartella) {
        if (!c.file.empty()) {
            throw ErroreUso{"make -d legge solo lo standard input, senza altri file"};
        }
    } else if (c.nome == "make") {
        // Refused rather than ignored, since only the folder form receives these two flags.
        if (c.numera || c.sovrascrivi) {
            throw ErroreUso{"--numera e --sovrascrivi vanno con make -d CARTELLA"};
        }
        // ComandoMake is given c.file[0], which this count makes valid.
        if (c.file.size() != 1) {
            throw ErroreUso{"make vuole esattamente un file di uscita"};
        }
    } else if (c.file.empty()) {
        throw ErroreUso{"nessun file indicato"};
    }
    // This has to wait for the end of the loop, because --titolo may come before --libretto. sito
    // takes both options with no such condition.
    if (c.nome == "pdf" && !c.libretto && (c.titolo || c.introduzione)) {
        throw ErroreUso{"--titolo e --introduzione vanno con pdf --libretto"};
    }
    // This test and the two after it are what allow EseguiSenzaGuardia to dereference uscita for
    // these commands.
    if (c.nome == "pdf" && !c.uscita) {
        throw ErroreUso{"manca il file PDF da scrivere (-o USCITA.pdf)"};
    }
    if (c.nome == "sito" && !c.uscita) {
        throw ErroreUso{"manca la cartella del sito da scrivere (-o CARTELLA)"};
    }
    if (c.nome == "xlsx" && !c.uscita) {
        throw ErroreUso{"manca il file XLSX da scrivere (-o USCITA.xlsx)"};
    }
    return c;
}

} // namespace

std::string TestoVersione()
{
    return std::string("vd4 ") + VENDRISA_VERSIONE + "\n";
}

std::string TestoAiuto()
{
    // The adjacent literals form one string, so each printed line needs its own \n. Nothing ties
    // this text to the parser: an option changed in Analizza, or an exit code in comandi.h, must
    // be changed here by hand too.
    return "Uso: vd4 COMANDO [ARGOMENTI]\n"
           "\n"
           "Strumento per chi raccoglie molte schede di documentazione (file .vd4).\n"
           "\n"
           "Comandi:\n"
           "  check FILE...             controlla ogni file e scrive una riga per file,\n"
           "                            nell'ordine dei file: \"FILE: ok\" oppure quale\n"
           "                            controllo non riesce e a quale riga, sullo standard\n"
           "                            output; per un file che non si legge, la sua riga\n"
           "                            (\"FILE: \" e il messaggio di errore) va invece sullo\n"
           "                            standard error\n"
           "  json FILE...              un oggetto JSON per riga (JSON Lines) per ogni scheda\n"
           "                            valida: \"file\" e poi i 27 campi; testo in UTF-8\n"
           "  csv FILE...               CSV (RFC 4180, UTF-8) con la riga di intestazione e una\n"
           "                            riga per scheda valida; le righe dei memo unite da \\n;\n"
           "                            una cella che comincia con = + - @, tabulazione o CR\n"
           "                            ha davanti un apostrofo, perché un foglio di calcolo\n"
           "                            non la prenda per una formula (vedi --raw)\n"
           "  make USCITA.vd4           legge dallo standard input un oggetto JSON come quelli\n"
           "                            di json e scrive la scheda; le chiavi mancanti sono\n"
           "                            campi vuoti, la chiave \"file\" viene ignorata\n"
           "  make -d CARTELLA          legge JSON Lines dallo standard input, una scheda per\n"
           "                            riga, e scrive ognuna in CARTELLA: il nome viene dalla\n"
           "                            chiave \"file\" (senza \"/\", \"..\" né \".\" iniziale;\n"
           "                            \".vd4\" aggiunto se manca), altrimenti è\n"
           "                            \"scheda-NNNNN.vd4\" col numero della riga; una riga di\n"
           "                            esito per riga letta; una scheda esistente non viene\n"
           "                            mai sovrascritta, salvo con --sovrascrivi\n"
           "  pdf FILE... -o USCITA.pdf la stampa di ogni scheda valida in un solo PDF (A4,\n"
           "                            600 dpi), ognuna dalla sua prima pagina, con un\n"
           "                            segnalibro per scheda (titolo e scuola)\n"

           "  sito FILE... -o CARTELLA  un sito statico del catalogo (index.html con ricerca e\n"
           "                            filtri, una pagina per scheda), senza rete; una\n"
           "                            cartella esistente viene sostituita solo se è vuota o\n"
           "                            contiene un sito scritto prima da vd4 sito\n"
           "  xlsx FILE... -o USCITA.xlsx  un foglio di calcolo con l'intestazione e una riga\n"
           "                            per scheda valida; ogni valore è una cella di testo\n"
           "\n"
           "Opzioni:\n"
           "  -o, --output USCITA       (pdf, xlsx) il file da scrivere; (sito) la cartella\n"
           "  -d, --cartella CARTELLA   (make) la cartella delle schede da scrivere\n"
           "  --libretto                (pdf) il catalogo da stampare fronte e retro: una\n"
           "                            copertina, l'indice, ogni scheda da una pagina\n"
           "                            dispari, il numero di pagina in fondo a ogni pagina\n"
           "  --titolo TESTO            (sito, pdf --libretto) il titolo del sito o del\n"
           "                            libretto, al posto di \"Catalogo delle schede\"\n"
           "  --introduzione FILE       (sito, pdf --libretto) un testo UTF-8 a paragrafi\n"
           "                            (separati da righe vuote) mostrato sotto il titolo\n"
           "                            dell'indice o in copertina\n"
           "  --numera                  (make -d) nomi sempre numerati, \"file\" ignorato\n"
           "  --sovrascrivi             (make -d) sostituisce le schede già esistenti\n"
           "  --raw                     (csv) le celle così come sono, senza l'apostrofo\n"
           "                            davanti a quelle che sembrano formule\n"
           "  --etichette               (csv) intestazione con le etichette dell'editor\n"
           "                            (\"Nome della scuola\"...) invece dei nomi dei campi\n"
           "  --bom                     (csv) scrive prima il segno di ordine dei byte UTF-8\n"
           "                            (EF BB BF); per un foglio di calcolo usare vd4 xlsx\n"
           "  --                        gli argomenti che seguono sono tutti nomi di file\n"
           "  -h, --help                mostra questo aiuto\n"
           "  --version                 mostra la versione\n"
           "\n"
           "I risultati vanno sullo standard output, gli errori sullo standard error.\n"
           "Un file non valido viene segnalato e saltato; gli altri vengono letti lo stesso.\n"
           "In json i byte di un nome di file che non sono UTF-8 valido diventano "
           "\\udc80..\\udcff;\n"
           "in csv diventano U+FFFD.\n"
           "Nelle righe di check un nome di soli caratteri ASCII stampabili, senza \", \\ né\n"
           "\": \", è scritto così com'è; ogni altro nome è tra virgolette come una stringa\n"
           "JSON (come \"file\" in json, con i caratteri di controllo come \\u): così un\n"
           "nome non può spezzare la riga.\n"
           "\n"
           "Codici di uscita:\n"
           "  0  tutto bene\n"
           "  1  qualche file non è una scheda valida, oppure make ha rifiutato l'ingresso\n"
           "     (make -d: qualche riga)\n"
           "  2  errore di ingresso/uscita o di utilizzo, oppure memoria insufficiente\n"
           "     (prevale su 1)\n";
}

namespace
{

// Runs one command line and gives its exit code, without catching running out of memory, which is
// left to Esegui. Help and version given alone are answered first; otherwise Analizza parses the
// line, one branch calls the matching command and the final flush can still turn the outcome into
// an error.
int EseguiSenzaGuardia(const std::vector<std::string>& argomenti, std::istream& in,
                       std::ostream& out, std::ostream& err, bool erroreSuTerminale)
{
    // These are accepted only as the sole argument, before parsing, because Analizza expects a
    // command in first place: --version followed by something else is refused there as an unknown
    // command.
    if (argomenti.size() == 1 && (argomenti[0] == "-h" || argomenti[0] == "--help")) {
        out << TestoAiuto();
        // flush returns the stream, which counts as false if this or an earlier write failed, so
        // help that could not be printed ends with 2.
        return out.flush() ? EsitoOk : EsitoErrore;
    }
    if (argomenti.size() == 1 && argomenti[0] == "--version") {
        out << TestoVersione();
        return out.flush() ? EsitoOk : EsitoErrore;
    }
    Comando c;
    try {
        c = Analizza(argomenti);
    } catch (const ErroreUso& e) {
        err << "vd4: " << e.messaggio << "\n"
            << "Uso: vd4 check|json|csv FILE...  |  vd4 make USCITA.vd4  |  "
               "vd4 make -d CARTELLA  |\n"
               "     vd4 pdf FILE... -o USCITA.pdf  |  vd4 sito FILE... -o CARTELLA  |  "
               "vd4 xlsx FILE... -o USCITA.xlsx\n"
            << "Per l'aiuto: vd4 --help\n";
        return EsitoErrore;
    }
    int esito;
    if (c.aiuto) {
        out << TestoAiuto();
        esito = EsitoOk;
    } else if (c.nome == "check") {
        esito = ComandoCheck(c.file, out, err);
    } else if (c.nome == "json") {
        esito = ComandoJson(c.file, out, err);
    } else if (c.nome == "csv") {
        esito = ComandoCsv(c.file, out, err, c.csv);
    } else if (c.nome == "make" && c.cartella) {
        // This branch must stay before the plain make below: with -d the file list is empty, and
        // c.file[0] would not exist.
        OpzioniMakeCartella o;
        o.cartella = *c.cartella;
        o.numera = c.numera;
        o.sovrascrivi = c.sovrascrivi;
        esito = ComandoMakeCartella(o, in, out, err);
    } else if (c.nome == "make") {
        esito = ComandoMake(c.file[0], in, err);
    } else if (c.nome == "sito") {
        OpzioniSito o;
        o.file = c.file;
        o.uscita = *c.uscita;
        // Progress needs both a terminal and more than one file: a single file shows none, nor do
        // a hundred with err sent to a file.
        o.avanzamento = erroreSuTerminale && c.file.size() > 1;
        // Analizza refuses an empty title and an empty introduction, so an empty string here can
        // only mean that the option was not given.
        o.titolo = c.titolo.value_or(std::string());
        o.introduzione = c.introduzione.value_or(std::string());
        esito = ComandoSito(o, err);
    } else if (c.nome == "xlsx") {
        esito = ComandoXlsx(c.file, *c.uscita, err);
    } else {
        OpzioniPdf o;
        o.file = c.file;
        o.uscita = *c.uscita;
        o.avanzamento = erroreSuTerminale && c.file.size() > 1;
        o.libretto = c.libretto;
        o.titolo = c.titolo.value_or(std::string());
        o.introduzione = c.introduzione.value_or(std::string());
        esito = ComandoPdf(o, err);
    }
    // Output may still be in the stream's buffer when a command returns; flushing here brings a
    // late write failure, such as a full disk, to light. It overrides whatever the command
    // answered, 1 included.
    if (!out.flush()) {
        err << "vd4: errore di scrittura sullo standard output\n";
        esito = EsitoErrore;
    }
    return esito;
}

} // namespace

// Turns running out of memory into a message and exit code 2; other exceptions go on to the
// caller. ComandoMake catches its own shortage first, to say that the output file was not touched.
int Esegui(const std::vector<std::string>& argomenti, std::istream& in, std::ostream& out,
           std::ostream& err, bool erroreSuTerminale)
{
    try {
        const int esito = EseguiSenzaGuardia(argomenti, in, out, err, erroreSuTerminale);
        // A line about a file that could not reach the standard error is a failure too.
        return err.bad() ? EsitoErrore : esito;
    } catch (const std::bad_alloc&) {
        out.flush(); // what was written goes first, so merged streams keep the order
        err << "vd4: memoria insufficiente\n";
        return EsitoErrore;
    }
}

} // namespace vendrisa::cli
