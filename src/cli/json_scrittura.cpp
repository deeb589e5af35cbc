/*
 * Builds JSON text by appending to a string. OggettoJson writes one card, following Catalogo() for
 * names and order and passing the card's text through Cp1252aUtf8 before quoting it. Field text
 * goes through AggiungiStringaJson and the path through AggiungiPercorsoJson; both rely on
 * AggiungiCaratteriJson for the escapes.
 */
#include "json_scrittura.h"

#include "utf8.h"

#include "card/catalogo.h"
#include "card/cp1252.h"

namespace vendrisa::cli
{

namespace
{

void AggiungiEscapeU(std::string& dest, unsigned int codice)
{
    static const char cifre[] = "0123456789abcdef";
    dest += "\\u";
    dest += cifre[(codice >> 12) & 0xF];
    dest += cifre[(codice >> 8) & 0xF];
    dest += cifre[(codice >> 4) & 0xF];
    dest += cifre[codice & 0xF];
}

// Going byte by byte is enough: in UTF-8 the bytes of a longer character are all 0x80 or above, so
// none can match a quote, a backslash or a control.
void AggiungiCaratteriJson(std::string& dest, std::string_view utf8)
{
    for (char ch : utf8) {
        const auto b = static_cast<unsigned char>(ch);
        if (ch == '"') {
            dest += "\\\"";
        } else if (ch == '\\') {
            dest += "\\\\";
        } else if (b < 0x20) {
            AggiungiEscapeU(dest, b);
        } else {
            dest += ch;
        }
    }
}

} // namespace

void AggiungiStringaJson(std::string& dest, std::string_view utf8)
{
    dest += '"';
    AggiungiCaratteriJson(dest, utf8);
    dest += '"';
}

void AggiungiPercorsoJson(std::string& dest, std::string_view percorso)
{
    dest += '"';
    for (std::size_t i = 0; i < percorso.size();) {
        char32_t c;
        const std::size_t n = DecodificaUtf8(percorso, i, c);
        if (n == 0) {
            AggiungiEscapeU(dest, 0xDC00u | static_cast<unsigned char>(percorso[i]));
            ++i;
        } else {
            AggiungiCaratteriJson(dest, percorso.substr(i, n));
            i += n;
        }
    }
    dest += '"';
}

std::string OggettoJson(std::string_view percorso, const Scheda& scheda)
{
    std::string r;
    r.reserve(512);
    r += "{\"file\":";
    AggiungiPercorsoJson(r, percorso);
    // "file" is already written, so each field can start with its comma.
    for (const VoceCatalogo& voce : Catalogo()) {
        r += ',';
        AggiungiStringaJson(r, voce.nome);
        r += ':';
        if (eMemo(voce.campo)) {
            r += '[';
            bool primo = true;
            for (const std::string& riga : scheda.righe(voce.campo)) {
                if (!primo) {
                    r += ',';
                }
                primo = false;
                AggiungiStringaJson(r, Cp1252aUtf8(riga));
            }
            r += ']';
        } else {
            AggiungiStringaJson(r, Cp1252aUtf8(scheda.valore(voce.campo)));
        }
    }
    r += '}';
    return r;
}

} // namespace vendrisa::cli
