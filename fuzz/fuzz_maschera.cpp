// The typing filter of the masked fields. Any mask text is refused or parsed; on the masks of
// the catalogue (and any parsed one), pasting a text is typing it character by character, a
// byte typed in is one the position accepts as it stands, and Escape after any edits gives back
// the field as it was on entry.

#include "verifica.h"

#include "card/catalogo.h"
#include "card/maschera.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace
{

using namespace vendrisa;

void Verifica(bool condizione, const char* cosa)
{
    vendrisa::fuzz::Verifica(condizione, "fuzz_maschera", cosa);
}

// Gives no mask when the constructor refuses the text with std::invalid_argument, and the caller
// then ends the run without a check. An exception of another type is not caught here and leaves
// the target.
std::optional<Maschera> ScegliMaschera(FuzzedDataProvider& dati)
{
    std::vector<const char*> catalogo;
    for (const VoceCatalogo& v : Catalogo()) {
        if (*v.maschera) {
            catalogo.push_back(v.maschera);
        }
    }
    // The upper bound is inclusive and one past the last entry: with 5 catalogue masks, 0 to 4
    // pick one of them and 5 falls through to a mask made of fuzz bytes.
    const std::size_t scelta = dati.ConsumeIntegralInRange<std::size_t>(0, catalogo.size());
    if (scelta < catalogo.size()) {
        return Maschera(catalogo[scelta]);
    }
    try {
        return Maschera(dati.ConsumeRandomLengthString(24));
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider dati(data, size);
    const std::optional<Maschera> m = ScegliMaschera(dati);
    if (!m) {
        return 0;
    }
    CampoMascherato campo(*m);
    campo.impostaValore(dati.ConsumeRandomLengthString(24));
    Verifica(static_cast<int>(campo.testo().size()) >= m->lunghezza(), "buffer shorter than mask");
    const std::string valore = campo.valore();
    Verifica(valore.find(m->carattereVuoto()) == std::string::npos, "blank in the value");
    // The value read from the first field must come back unchanged from a fresh field of the same
    // mask, whatever the first field did to the raw text.
    CampoMascherato copia(*m);
    copia.impostaValore(valore);
    Verifica(copia.valore() == valore, "a value set again reads otherwise");

    campo.entra();
    const std::string allEntrata = campo.testo();
    while (dati.remaining_bytes() > 0) {
        // Positions run past both ends of the mask, -2 to 12 for a length of 10, so the field
        // itself must cope with them. Each draw uses up at least one byte, which ends the loop.
        const int pos = dati.ConsumeIntegralInRange(-2, m->lunghezza() + 2);
        switch (dati.ConsumeIntegralInRange(0, 2)) {
        case 0: {
            const char c = dati.ConsumeIntegral<char>();
            const std::string prima = campo.testo();
            const std::optional<int> dopo = campo.digita(pos, c);
            if (!dopo) {
                Verifica(campo.testo() == prima, "a refused character changed the field");
                break;
            }
            Verifica(*dopo == pos + 1, "typing did not move one position on");
            const char entrato = campo.testo()[static_cast<std::size_t>(pos)];
            // The stored byte is tested, not c, since the two may differ: if 'a' were stored as
            // 'A', the position would have to take 'A' and give back 'A'.
            Verifica(m->accetta(pos, entrato) == entrato, "typed byte the position would not keep");
            break;
        }
        case 1: {
            // Pasting equals typing each character until the first one that does not fit.
            const std::string testo = dati.ConsumeRandomLengthString(16);
            CampoMascherato digitato = campo;
            // p stops at the first refused character. With pos 3 and the text 12x4, a refused x
            // leaves p at 5 and the 4 is not tried; an empty text leaves p at pos.
            int p = pos;
            for (char c : testo) {
                const std::optional<int> dopo = digitato.digita(p, c);
                if (!dopo) {
                    break;
                }
                p = *dopo;
            }
            Verifica(campo.incolla(pos, testo) == p, "paste ends elsewhere than typing");
            Verifica(campo.testo() == digitato.testo(), "paste differs from typing");
            break;
        }
        default: {
            const int n = dati.ConsumeIntegralInRange(-1, m->lunghezza() + 2);
            const std::string prima = campo.testo();
            const std::string tolti = campo.cancella(pos, n);
            Verifica(tolti.size() <= prima.size(), "deleted more than the field held");
            Verifica(static_cast<int>(campo.testo().size()) >= m->lunghezza(),
                     "delete cut the mask");
            break;
        }
        }
    }
    campo.escape();
    Verifica(campo.testo() == allEntrata, "Escape did not restore the field");
    // valore was read before entra(), so this also fails if entering the field changed its value.
    Verifica(campo.valore() == valore, "Escape did not restore the value");
    Verifica(!campo.modificato(), "Escape left the field modified");
    return 0;
}
