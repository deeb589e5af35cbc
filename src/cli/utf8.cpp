#include "utf8.h"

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

} // namespace vendrisa::cli
