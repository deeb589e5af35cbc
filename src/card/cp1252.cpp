/*
 * Converts text between Windows-1252 and UTF-8, with a Unicode code point as the middle step in
 * both directions. Towards UTF-8 each byte has a result; the other way stops at the first
 * malformed sequence or character without a byte. One table serves both directions, so they stay
 * each other's inverse.
 */
#include "cp1252.h"

#include <array>

namespace vendrisa
{

namespace
{

// 0x80..0x9F; the five bytes Windows leaves undefined keep their own C1 code point.
constexpr std::array<char32_t, 32> kAlti = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

} // namespace

// Returns the bytes used, 1 to 4, or 0 for a malformed sequence, when c may hold a partial value.
// pos must be below testo.size(). E2 82 AC starts from 2, becomes 0x82, then 0x20AC, and returns
// 3.
std::size_t DecodificaUtf8(std::string_view testo, std::size_t pos, char32_t& c)
{
    const auto b0 = static_cast<unsigned char>(testo[pos]);
    if (b0 < 0x80) {
        c = b0;
        return 1;
    }
    std::size_t n;
    char32_t minimo;
    // C0 and C1 could only begin overlong forms of ASCII, so they are left to the failing branch.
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
    if (testo.size() - pos < n)
        return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(testo[pos + k]);
        if ((b & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (b & 0x3F);
    }
    // minimo rejects overlong forms: E0 80 80 decodes to 0, below 0x800.
    if (c < minimo || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return n;
}

// Does not check its input: c must be a valid code point, at most 0x10FFFF.
void AggiungiUtf8(std::string& dest, char32_t c)
{
    if (c < 0x80) {
        dest.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        dest.push_back(static_cast<char>(0xC0 | (c >> 6)));
        dest.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        dest.push_back(static_cast<char>(0xE0 | (c >> 12)));
        dest.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        dest.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        dest.push_back(static_cast<char>(0xF0 | (c >> 18)));
        dest.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        dest.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        dest.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

char32_t CarattereDaByte(unsigned char b)
{
    if (b >= 0x80 && b <= 0x9F)
        return kAlti[b - 0x80];
    return b;
}

std::optional<unsigned char> ByteDaCarattere(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<unsigned char>(c);
    // Code points 0x80 to 0x9F are looked up too: 0x81 is in the table and maps to itself, 0x85 is
    // not and has no byte.
    for (size_t i = 0; i < kAlti.size(); ++i) {
        if (kAlti[i] == c)
            return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
}

std::string Cp1252aUtf8(std::string_view bytes)
{
    std::string out;
    // Only an estimate: a byte can grow to three, as 0x80 does, and the string then reallocates.
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char ch : bytes)
        AggiungiUtf8(out, CarattereDaByte(static_cast<unsigned char>(ch)));
    return out;
}

std::optional<std::string> Utf8aCp1252(std::string_view utf8, size_t* posErrore)
{
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t c = 0;
        const size_t n = DecodificaUtf8(utf8, i, c);
        const auto b = n ? ByteDaCarattere(c) : std::nullopt;
        if (!b) {
            // The offset counts UTF-8 bytes, not characters, and is written only on failure; the
            // part already converted is dropped.
            if (posErrore)
                *posErrore = i;
            return std::nullopt;
        }
        out.push_back(static_cast<char>(*b));
        i += n;
    }
    return out;
}

} // namespace vendrisa
