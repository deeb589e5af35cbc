/*
 * Loads the organiser's introduction as paragraphs, telling a failed read or a wrong encoding on
 * err.
 */
#include "introduzione.h"

#include "sito_html.h"

#include "card/errore_io.h"
#include "card/file_sicuro.h"

namespace vendrisa::cli
{

std::optional<std::vector<std::string>>
LeggiIntroduzione(const std::string& percorso, const std::string& comando, std::ostream& err)
{
    std::string testo;
    try {
        testo = LeggiFileIntero(percorso, 64 * 1024);
    } catch (const ErroreIO& e) {
        err << comando << ": " << percorso << ": " << e.what() << '\n';
        return std::nullopt;
    }
    auto paragrafi = ParagrafiIntroduzione(testo);
    if (!paragrafi) {
        // No return here: paragrafi is already empty, so the line below hands back the same
        // nullopt as a failed read.
        err << comando << ": " << percorso << ": l'introduzione non è testo UTF-8\n";
    }
    return paragrafi;
}

} // namespace vendrisa::cli
