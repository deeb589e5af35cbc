#include "utf8.h"

namespace vendrisa::cli
{

std::size_t DecodificaUtf8(std::string_view testo, std::size_t pos, char32_t& c)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(testo[i]); };
    const std::size_t resto = testo.size() - pos;
    const unsigned char b0 = byte(pos);
    if (b0 < 0x80) {
        c = b0;
        return 1;
    }
    std::size_t n;
    char32_t minimo;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        n = 2;
        c = b0 & 0x1F;
        minimo = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3;
        c = b0 & 0x0F;
        minimo = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4;
        c = b0 & 0x07;
        minimo = 0x10000;
    } else {
        return 0;
    }
    if (resto < n) {
        return 0;
    }
    for (std::size_t i = 1; i < n; ++i) {
        const unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80) {
            return 0;
        }
        c = (c << 6) | (b & 0x3F);
    }
    if (c < minimo || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return 0;
    }
    return n;
}

void AggiungiUtf8(std::string& dest, char32_t c)
{
    if (c < 0x80) {
        dest += static_cast<char>(c);
    } else if (c < 0x800) {
        dest += static_cast<char>(0xC0 | (c >> 6));
        dest += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        dest += static_cast<char>(0xE0 | (c >> 12));
        dest += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        dest += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        dest += static_cast<char>(0xF0 | (c >> 18));
        dest += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        dest += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        dest += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string Utf8Da(std::u32string_view testo)
{
    std::string r;
    r.reserve(testo.size());
    for (char32_t c : testo) {
        AggiungiUtf8(r, c);
    }
    return r;
}

} // namespace vendrisa::cli

namespace vendrisa::cli
{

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

} // namespace vendrisa::cli
