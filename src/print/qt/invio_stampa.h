#pragma once
// What became of a print job handed to the system's print service. Qt's CUPS engine gives the
// job to cupsd when the painter ends and keeps cupsd's answer to itself: QPainter::end() is
// true whether a job was created or cupsd refused it. libcups keeps the answer to the last
// request of each thread, so the outcome is read right after the end, on the same thread.

#include <string>

namespace vendrisa
{

struct EsitoInvio {
    enum class Tipo {
        Accettato,  // a job exists (it may wait in a stopped queue)
        Rifiutato,  // the queue does not accept jobs
        NonInviato, // no job: the service failed or could not be reached
    };
    Tipo tipo = Tipo::Accettato;
    std::string motivo; // the service's own words (UTF-8), when not accepted

    bool accettato() const { return tipo == Tipo::Accettato; }
};

// The outcome of the last request this thread made to the print service; Accettato where
// the program is built without CUPS, and where nothing has loaded libcups (no job went out).
EsitoInvio UltimoInvio();

// An IPP status and the message that came with it (null or empty: none), as UltimoInvio maps
// them.
EsitoInvio EsitoIpp(int stato, const char* messaggio);

// The error report's message for a job stampante did not take (UTF-8, no closing period);
// empty for an accepted job.
std::string TestoInvioFallito(const std::string& stampante, const EsitoInvio& esito);

// The error report's message for a printer chosen in the dialog that the print system no
// longer knows.
std::string TestoStampanteNonDisponibile(const std::string& stampante);

} // namespace vendrisa
