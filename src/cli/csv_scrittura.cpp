/*
 * Turns cards into CSV text in memory and leaves the writing to the caller. IntestazioneCsv joins
 * the heads from TestateColonne and RecordCsv builds one card's line; both walk Catalogo() in the
 * same order after the path's column, which is what keeps values under their heads. A record's
 * cell is brought to UTF-8 first, then given its apostrophe if needed, then quoted, so the quoting
 * rule sees the final text.
 */
#include "csv_scrittura.h"

#include "lettura.h"

#include "utf8.h"

#include "card/catalogo.h"
#include "card/cp1252.h"

namespace vendrisa::cli
{

void AggiungiCampoCsv(std::string& dest, std::string_view testo)
{
    if (testo.find_first_of(",\"\r\n") == std::string_view::npos) {
        dest.append(testo);
        return;
    }
    dest += '"';
    for (char c : testo) {
        if (c == '"') {
            dest += '"';
        }
        dest += c;
    }
    dest += '"';
}

bool SembraFormula(std::string_view testo)
{
    // The emptiness test comes first because an empty view has no testo[0].
    return !testo.empty() && std::string_view("=+-@\t\r").find(testo[0]) != std::string_view::npos;
}

void AggiungiCellaCsv(std::string& dest, std::string_view testo, TestoCsv modo)
{
    // The apostrophe ends up inside the quotes: =A1,B1 becomes "'=A1,B1".
    if (modo == TestoCsv::Protetto && SembraFormula(testo)) {
        std::string protetto;
        protetto.reserve(testo.size() + 1);
        protetto += '\'';
        protetto.append(testo);
        AggiungiCampoCsv(dest, protetto);
    } else {
        AggiungiCampoCsv(dest, testo);
    }
}

namespace
{

std::string EtichettaColonna(const VoceCatalogo& voce)
{
    if (voce.campo == Campo::ENomes) {
        return "Nome della scuola";
    }
    if (eMemo(voce.campo)) {
        // "2.1 Descrizione generale", "3 - Commenti": the page's name without its number.
        const std::string_view pagina = voce.pagina;
        // Both "2.1 Descrizione generale" and "3 - Commenti" give 4 here; a page name made up of
        // these characters alone is kept whole.
        const auto nome = pagina.find_first_not_of("0123456789.- ");
        return std::string(pagina.substr(nome == std::string_view::npos ? 0 : nome));
    }
    return EtichettaVisibile(voce.campo);
}

} // namespace

std::vector<std::string> TestateColonne(Intestazione tipo)
{
    std::vector<std::string> r;
    r.reserve(NumeroCampi + 1);
    r.emplace_back(tipo == Intestazione::Nomi ? "file" : "File");
    for (const VoceCatalogo& voce : Catalogo()) {
        r.push_back(tipo == Intestazione::Nomi ? std::string(voce.nome)
                                               : Cp1252aUtf8(EtichettaColonna(voce)));
    }
    return r;
}

std::string IntestazioneCsv(Intestazione tipo)
{
    std::string r;
    for (const std::string& testa : TestateColonne(tipo)) {
        // The comma test works because the first head, file or File, is not empty.
        if (!r.empty()) {
            r += ',';
        }
        AggiungiCampoCsv(r, testa);
    }
    r += "\r\n";
    return r;
}

std::string RecordCsv(std::string_view percorso, const Scheda& scheda, TestoCsv modo)
{
    std::string r;
    r.reserve(512);
    AggiungiCellaCsv(r, Utf8Sostituito(percorso), modo);
    for (const VoceCatalogo& voce : Catalogo()) {
        r += ',';
        AggiungiCellaCsv(r, Cp1252aUtf8(ValoreEsportato(scheda, voce.campo)), modo);
    }
    r += "\r\n";
    return r;
}

} // namespace vendrisa::cli
