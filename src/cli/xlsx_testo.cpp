#include "xlsx_testo.h"

#include <algorithm>
#include <cstdio>

namespace vendrisa::cli
{

namespace
{

bool Esadecimale(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Bytes of the character at t[i] that goes out as _xHHHH_, with its code; 0 when it goes out
// as it is. The input is well-formed UTF-8, so EF BF BE and EF BF BF are U+FFFE and U+FFFF.
std::size_t DaEscape(std::string_view t, std::size_t i, unsigned& codice)
{
    const auto b = static_cast<unsigned char>(t[i]);
    if (b < 0x20 && b != '\t' && b != '\n') {
        codice = b;
        return 1;
    }
    if (b == 0xEF && i + 2 < t.size() && t[i + 1] == '\xBF' &&
        (t[i + 2] == '\xBE' || t[i + 2] == '\xBF')) {
        codice = t[i + 2] == '\xBE' ? 0xFFFE : 0xFFFF;
        return 3;
    }
    return 0;
}

// "_x", four hex digits and an underscore: a reader would take it for an escape. The closing
// underscore may also be the first one of the escape written for the character after them.
bool SembraEscape(std::string_view t, std::size_t i)
{
    if (t.compare(i, 2, "_x") != 0 || t.size() - i < 7 ||
        !std::all_of(t.begin() + static_cast<std::ptrdiff_t>(i) + 2,
                     t.begin() + static_cast<std::ptrdiff_t>(i) + 6, Esadecimale)) {
        return false;
    }
    unsigned codice;
    return t[i + 6] == '_' || DaEscape(t, i + 6, codice) != 0;
}

} // namespace

std::string TestoCella(std::string_view utf8)
{
    std::string r;
    r.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        unsigned codice;
        if (const std::size_t n = DaEscape(utf8, i, codice)) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "_x%04X_", codice);
            r += buf;
            i += n;
            continue;
        }
        if (SembraEscape(utf8, i)) {
            r += "_x005F";
        }
        r += utf8[i++];
    }
    return r;
}

std::size_t Caratteri(std::string_view utf8)
{
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

} // namespace vendrisa::cli
