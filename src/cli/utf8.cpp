#include "utf8.h"

#include <cstdio>

namespace vendrisa::cli
{

std::string Utf8Da(std::u32string_view testo)
{
    std::string r;
    r.reserve(testo.size());
    for (char32_t c : testo) {
        AggiungiUtf8(r, c);
    }
    return r;
}

std::string Utf8Sostituito(std::string_view bytes)
{
    std::string r;
    r.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t c;
        const std::size_t n = DecodificaUtf8(bytes, i, c);
        if (n == 0) {
            r += "\xEF\xBF\xBD";
            ++i;
        } else {
            r.append(bytes.substr(i, n));
            i += n;
        }
    }
    return r;
}

namespace
{

bool DaScrivereConEscape(char32_t c)
{
    return c < 0x20 || c == '"' || c == '\\' || (c >= 0x7F && c <= 0x9F) || c == 0x061C ||
           c == 0x200E || c == 0x200F || (c >= 0x2028 && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

void AggiungiEscape(std::string& dest, unsigned int codice)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\u%04x", codice);
    dest += buf;
}

} // namespace

std::string NomePerRiga(std::string_view nome)
{
    bool semplice = nome.find(": ") == std::string_view::npos;
    for (std::size_t i = 0; semplice && i < nome.size(); ++i) {
        const auto b = static_cast<unsigned char>(nome[i]);
        semplice = b >= 0x20 && b < 0x7F && b != '"' && b != '\\';
    }
    if (semplice) {
        return std::string(nome);
    }
    std::string r = "\"";
    for (std::size_t i = 0; i < nome.size();) {
        char32_t c;
        const std::size_t n = DecodificaUtf8(nome, i, c);
        if (n == 0) {
            AggiungiEscape(r, 0xDC00u | static_cast<unsigned char>(nome[i]));
            ++i;
            continue;
        }
        if (c == '"' || c == '\\') {
            r += '\\';
            r += static_cast<char>(c);
        } else if (DaScrivereConEscape(c)) {
            AggiungiEscape(r, static_cast<unsigned int>(c));
        } else {
            r.append(nome.substr(i, n));
        }
        i += n;
    }
    r += '"';
    return r;
}

} // namespace vendrisa::cli
