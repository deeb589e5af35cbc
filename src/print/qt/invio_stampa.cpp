#include "invio_stampa.h"

#ifdef VENDRISA_CUPS
#include <cups/cups.h>
#include <dlfcn.h>
#endif

#include <cstdio>

namespace vendrisa
{

namespace
{

// IPP status codes: 0x0000-0x00FF are successful, whatever else the reply says.
constexpr int UltimoStatoRiuscito = 0x00FF;
constexpr int StatoNonAccettaLavori = 0x0506; // server-error-not-accepting-jobs

} // namespace

EsitoInvio UltimoInvio()
{
#ifdef VENDRISA_CUPS
    // libcups as Qt's print plugin loaded it with the first printer: the program never loads
    // it by itself (it brings Kerberos, GnuTLS and Avahi with it), and where it is not loaded
    // no job went to cupsd.
    void* cups = dlopen("libcups.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!cups)
        return {};
    const auto ultimo = reinterpret_cast<decltype(&cupsLastError)>(dlsym(cups, "cupsLastError"));
    const auto testo =
        reinterpret_cast<decltype(&cupsLastErrorString)>(dlsym(cups, "cupsLastErrorString"));
    const auto nome = reinterpret_cast<decltype(&ippErrorString)>(dlsym(cups, "ippErrorString"));
    EsitoInvio esito;
    if (ultimo && testo && nome) {
        const ipp_status_t stato = ultimo();
        const char* messaggio = testo();
        if (!messaggio || !*messaggio)
            messaggio = nome(stato);
        esito = EsitoIpp(static_cast<int>(stato), messaggio);
    }
    dlclose(cups);
    return esito;
#else
    return {};
#endif
}

EsitoInvio EsitoIpp(int stato, const char* messaggio)
{
    if (stato >= 0 && stato <= UltimoStatoRiuscito)
        return {};
    EsitoInvio e;
    e.tipo =
        stato == StatoNonAccettaLavori ? EsitoInvio::Tipo::Rifiutato : EsitoInvio::Tipo::NonInviato;
    if (messaggio && *messaggio) {
        e.motivo = messaggio;
    } else {
        char codice[32];
        std::snprintf(codice, sizeof codice, "errore IPP 0x%04x", static_cast<unsigned>(stato));
        e.motivo = codice;
    }
    return e;
}

std::string TestoInvioFallito(const std::string& stampante, const EsitoInvio& esito)
{
    if (esito.accettato())
        return {};
    // The error report ends the message with a period of its own.
    std::string motivo = esito.motivo;
    while (!motivo.empty() && (motivo.back() == '.' || motivo.back() == ' ' ||
                               motivo.back() == '\n' || motivo.back() == '\r'))
        motivo.pop_back();
    const std::string nome = "\"" + stampante + "\"";
    if (esito.tipo == EsitoInvio::Tipo::Rifiutato)
        return "La stampante " + nome + " non accetta lavori: " + motivo;
    return "Impossibile inviare la stampa alla stampante " + nome + ": " + motivo;
}

std::string TestoStampanteNonDisponibile(const std::string& stampante)
{
    return "La stampante \"" + stampante + "\" non \xc3\xa8 disponibile";
}

} // namespace vendrisa
