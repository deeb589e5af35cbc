// The Windows-1252 conversion. Any bytes, taken as Windows-1252, give valid UTF-8 that comes
// back to the same bytes; any bytes, taken as UTF-8, either come back to themselves through
// Windows-1252 or are refused at a character the code page cannot hold or that is not UTF-8.

#include "verifica.h"

#include "card/cp1252.h"

#include <cstdint>
#include <string_view>

namespace
{

void Verifica(bool condizione, const char* cosa)
{
    vendrisa::fuzz::Verifica(condizione, "fuzz_cp1252", cosa);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vendrisa;
    const std::string_view byte(reinterpret_cast<const char*>(data), size);

    const std::string utf8 = Cp1252aUtf8(byte);
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c;
        const std::size_t n = DecodificaUtf8(utf8, i, c);
        Verifica(n != 0, "Windows-1252 gave text that is not UTF-8");
        i += n;
    }
    const std::optional<std::string> indietro = Utf8aCp1252(utf8);
    Verifica(indietro && *indietro == byte, "Windows-1252 to UTF-8 and back changed the bytes");

    std::size_t dove = 0;
    const std::optional<std::string> cp = Utf8aCp1252(byte, &dove);
    if (cp) {
        Verifica(Cp1252aUtf8(*cp) == byte, "UTF-8 to Windows-1252 and back changed the text");
        return 0;
    }
    Verifica(dove < byte.size(), "refusal points outside the text");
    // Everything before the culprit converts, and the culprit itself does not.
    Verifica(Utf8aCp1252(byte.substr(0, dove)).has_value(), "refused before the culprit");
    char32_t c;
    const std::size_t n = DecodificaUtf8(byte, dove, c);
    Verifica(n == 0 || !ByteDaCarattere(c), "refused a character the code page holds");
    return 0;
}
