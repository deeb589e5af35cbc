// check, json, csv and make: the commands that need no display and no Qt.
#include "comandi.h"

#include "csv_scrittura.h"
#include "json_scrittura.h"
#include "lettura.h"
#include "righe_limitate.h"
#include "scheda_json.h"
#include "utf8.h"

#include "card/formato.h"

#include <new>

namespace vendrisa::cli
{

namespace
{

// The stream for an error line about one file. What out holds goes first, so that when both
// streams end up in one place (2>&1) the lines keep the order of the files.
std::ostream& Errore(std::ostream& out, std::ostream& err)
{
    out.flush();
    return err;
}

} // namespace

int ComandoCheck(const std::vector<std::string>& file, std::ostream& out, std::ostream& err)
{
    const auto errori = [&]() -> std::ostream& { return Errore(out, err); };
    return PerOgniFile(file, errori, [&](std::size_t i, const LetturaScheda& l) {
        const std::string nome = NomePerRiga(file[i]);
        if (l.esito == EsitoOk) {
            out << nome << ": ok\n";
        } else if (l.esito == EsitoNonValido) {
            out << nome << ": " << l.motivo << '\n';
        } else {
            Errore(out, err) << nome << ": " << l.motivo << std::endl;
        }
    });
}

int ComandoJson(const std::vector<std::string>& file, std::ostream& out, std::ostream& err)
{
    const auto errori = [&]() -> std::ostream& { return Errore(out, err); };
    return PerOgniScheda(file, errori, [&](std::size_t i, const Scheda& s) {
        std::string riga = OggettoJson(file[i], s);
        riga += '\n';
        out.write(riga.data(), static_cast<std::streamsize>(riga.size()));
    });
}

int ComandoCsv(const std::vector<std::string>& file, std::ostream& out, std::ostream& err,
               const OpzioniCsv& opzioni)
{
    if (opzioni.bom) {
        out << "\xEF\xBB\xBF";
    }
    out << IntestazioneCsv(opzioni.intestazione);
    const auto errori = [&]() -> std::ostream& { return Errore(out, err); };
    return PerOgniScheda(file, errori, [&](std::size_t i, const Scheda& s) {
        const std::string record = RecordCsv(file[i], s, opzioni.testo);
        out.write(record.data(), static_cast<std::streamsize>(record.size()));
    });
}

namespace
{

int Make(const std::string& uscita, std::istream& in, std::ostream& err)
{
    std::string testo;
    const bool entro = LeggiTuttoLimitato(in, testo, LimiteSchedaJson);
    if (in.bad()) {
        err << "vd4 make: errore nella lettura dello standard input\n";
        return EsitoErrore;
    }
    std::vector<std::string> errori;
    std::optional<Scheda> scheda;
    if (entro) {
        scheda = SchedaDaJson(testo, errori);
    } else {
        errori.push_back(MessaggioJsonTroppoGrande());
    }
    // The card holds its own copy of every value: the text is not needed while it is written.
    std::string().swap(testo);
    if (!scheda) {
        for (const std::string& e : errori) {
            err << "vd4 make: " << e << '\n';
        }
        err << "vd4 make: scheda non scritta, " << uscita << " non è stato toccato\n";
        return EsitoNonValido;
    }
    try {
        ScriviScheda(uscita, *scheda);
    } catch (const ErroreIO& e) {
        err << uscita << ": " << e.what() << '\n';
        // Code 0 is the writer's own refusal of a value, not a failure of the disk.
        return e.codice() == 0 ? EsitoNonValido : EsitoErrore;
    }
    return EsitoOk;
}

} // namespace

int ComandoMake(const std::string& uscita, std::istream& in, std::ostream& err)
{
    try {
        return Make(uscita, in, err);
    } catch (const std::bad_alloc&) {
        err << "vd4 make: memoria insufficiente, " << uscita << " non è stato toccato\n";
        return EsitoErrore;
    }
}

} // namespace vendrisa::cli
