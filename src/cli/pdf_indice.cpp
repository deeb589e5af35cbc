#include "pdf_indice.h"

#include "card/cp1252.h"

namespace vendrisa::cli
{

namespace
{

std::string Rifilato(const std::string& s)
{
    const auto inizio = s.find_first_not_of(' ');
    if (inizio == std::string::npos) {
        return {};
    }
    return s.substr(inizio, s.find_last_not_of(' ') - inizio + 1);
}

// Characters that a viewer would show as boxes or take for line ends.
std::string SenzaControlli(const std::string& utf8)
{
    std::string r;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c;
        const std::size_t n = DecodificaUtf8(utf8, i, c);
        if (n == 0) {
            r += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        AggiungiUtf8(r, c < 0x20 || (c >= 0x7F && c <= 0x9F) ? U' ' : c);
        i += n;
    }
    return r;
}

} // namespace

std::string TitoloSegnalibro(const std::string& titolo, const std::string& tipoScuola,
                             const std::string& nomeScuola)
{
    std::string t = Rifilato(titolo);
    std::string scuola = Rifilato(tipoScuola);
    const std::string nome = Rifilato(nomeScuola);
    if (!scuola.empty() && !nome.empty()) {
        scuola += ' ';
    }
    scuola += nome;
    std::string r = t.empty() ? "(senza titolo)" : Cp1252aUtf8(t);
    if (!scuola.empty()) {
        r += " \xE2\x80\x94 " + Cp1252aUtf8(scuola);
    }
    return SenzaControlli(r);
}

} // namespace vendrisa::cli
