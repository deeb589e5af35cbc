#include "csv_scrittura.h"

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

std::string IntestazioneCsv()
{
    std::string r = "file";
    for (const VoceCatalogo& voce : Catalogo()) {
        r += ',';
        AggiungiCampoCsv(r, voce.nome);
    }
    r += "\r\n";
    return r;
}

std::string RecordCsv(std::string_view percorso, const Scheda& scheda)
{
    std::string r;
    r.reserve(512);
    AggiungiCampoCsv(r, Utf8Sostituito(percorso));
    for (const VoceCatalogo& voce : Catalogo()) {
        r += ',';
        if (eMemo(voce.campo)) {
            std::string unite;
            bool primo = true;
            for (const std::string& riga : scheda.righe(voce.campo)) {
                if (!primo) {
                    unite += '\n';
                }
                primo = false;
                unite += riga;
            }
            AggiungiCampoCsv(r, Cp1252aUtf8(unite));
        } else {
            AggiungiCampoCsv(r, Cp1252aUtf8(scheda.valore(voce.campo)));
        }
    }
    r += "\r\n";
    return r;
}

} // namespace vendrisa::cli
