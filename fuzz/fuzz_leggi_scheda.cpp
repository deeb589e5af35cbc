// Any bytes give a card or a format error; a card read, written and read again is the
// same card, and writing it again gives the same bytes.

#include "card/formato.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace
{

void verifica(bool condizione, const char* cosa)
{
    if (!condizione) {
        std::fprintf(stderr, "fuzz_leggi_scheda: %s\n", cosa);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vendrisa;
    const std::string_view dati(reinterpret_cast<const char*>(data), size);

    const DatiScuola scuola = LeggiDatiScuolaDa(dati);
    const RisultatoLettura r = LeggiSchedaDa(dati);
    if (!r.ok()) {
        verifica(!r.errore.descrizione().empty(), "format error without a description");
        verifica(r.errore.riga >= 1, "format error without a line");
        verifica(r.errore.fineDati || r.errore.riga >= 7,
                 "format error before the start marker's line");
        return 0;
    }
    verifica(scuola.inizioCorretto, "card read although the start marker was wrong");
    for (int i = 0; i < NumeroCampiScuola; ++i)
        verifica(scuola.valori[size_t(i)] == r.scheda.valori[size_t(PrimoCampoScuola + i)],
                 "school block differs from the card's");

    // Whatever was read holds no CR and no byte 26, so it can be written.
    verifica(!ControllaScrivibile(r.scheda).presente, "read a value the file cannot hold");
    const std::string scritti = SerializzaScheda(r.scheda);
    const RisultatoLettura r2 = LeggiSchedaDa(scritti);
    verifica(r2.ok(), "written card does not read back");
    verifica(r2.scheda == r.scheda, "card changed through write and read");
    verifica(SerializzaScheda(r2.scheda) == scritti, "second write gives other bytes");
    return 0;
}
