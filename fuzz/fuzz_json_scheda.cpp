// The JSON reader behind vd4 make. Any bytes give a card or Italian messages; the events and
// the value tree agree on what is valid JSON; a card that was made is written, read back and
// equal, and goes through vd4 json and back unchanged.

#include "verifica.h"

#include "cli/json_lettura.h"
#include "cli/json_scrittura.h"
#include "cli/scheda_json.h"

#include "card/formato.h"

#include <cstdint>
#include <string_view>

namespace
{

void Verifica(bool condizione, const char* cosa)
{
    vendrisa::fuzz::Verifica(condizione, "fuzz_json_scheda", cosa);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vendrisa;
    using namespace vendrisa::cli;
    const std::string_view testo(reinterpret_cast<const char*>(data), size);

    ErroreJson errore;
    const std::optional<ValoreJson> albero = AnalizzaJson(testo, errore);
    std::vector<std::string> errori;
    const std::optional<Scheda> scheda = SchedaDaJson(testo, errori);
    Verifica(scheda.has_value() == errori.empty(), "a card and messages, or neither");
    if (!albero) {
        Verifica(!scheda, "a card from text that is not JSON");
        Verifica(errori.size() == 1 && errori[0] == errore.messaggio(),
                 "invalid JSON not reported by the reader's own message");
        Verifica(errore.riga >= 1 && errore.colonna >= 1, "JSON error without a position");
        return 0;
    }
    for (const std::string& e : errori) {
        Verifica(!e.empty() && e.find('\n') == std::string::npos, "empty or split message");
    }
    if (albero->tipo != ValoreJson::Tipo::Oggetto) {
        Verifica(!scheda, "a card from JSON that is not an object");
        return 0;
    }
    if (!scheda) {
        return 0;
    }

    // What was accepted can be written, and reads back equal.
    Verifica(!ControllaScrivibile(*scheda).presente, "made a card the file cannot hold");
    const std::string file = SerializzaScheda(*scheda);
    const RisultatoLettura letta = LeggiSchedaDa(file);
    Verifica(letta.ok(), "a made card does not read back");
    Verifica(letta.scheda == *scheda, "a made card reads back different");

    // vd4 json of the card, then vd4 make of that, gives the same card.
    std::vector<std::string> ancora;
    const std::optional<Scheda> copia = SchedaDaJson(OggettoJson("x.vd4", *scheda), ancora);
    Verifica(copia.has_value(), "the JSON of a card is refused by make");
    Verifica(*copia == *scheda, "a card changed through json and make");
    return 0;
}
