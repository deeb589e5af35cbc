#include "lettura.h"

#include "comandi.h"

#include "card/formato.h"

#include <new>

namespace vendrisa::cli
{

LetturaScheda LeggiPerComando(const std::string& file)
{
    LetturaScheda r;
    try {
        RisultatoLettura letto = LeggiScheda(file);
        if (!letto.avviso.empty()) {
            r.avviso = file + ": " + letto.avviso;
        }
        if (letto.ok()) {
            r.scheda = std::move(letto.scheda);
        } else {
            r.esito = EsitoNonValido;
            r.motivo = letto.errore.descrizione();
        }
    } catch (const ErroreIO& e) {
        r.esito = EsitoErrore;
        r.motivo = e.what();
    } catch (const std::bad_alloc&) {
        r.esito = EsitoErrore;
        r.motivo = "memoria insufficiente per leggere il file";
    }
    if (r.esito != 0) {
        r.messaggio = file + ": " + r.motivo;
    }
    return r;
}

} // namespace vendrisa::cli
