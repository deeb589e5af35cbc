// The outcome of a job handed to the print service, from the IPP status libcups keeps, and
// the error report's message for a job that was not taken.
#include "print/qt/invio_stampa.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vendrisa
{
namespace
{

using Tipo = EsitoInvio::Tipo;

struct CasoIpp {
    const char* nome;
    int stato;
    const char* messaggio;
    Tipo tipo;
    std::string motivo;
};

TEST(EsitoInvio, DaStatoIpp)
{
    const std::vector<CasoIpp> casi = {
        {"nominal: job created", 0x0000, "successful-ok", Tipo::Accettato, ""},
        {"nominal: created, options ignored", 0x0001,
         "successful-ok-ignored-or-substituted-attributes", Tipo::Accettato, ""},
        {"nominal: created, options in conflict", 0x0002, nullptr, Tipo::Accettato, ""},
        {"nominal: last successful code", 0x00FF, nullptr, Tipo::Accettato, ""},
        {"robustness: queue rejecting jobs", 0x0506,
         "Destination \"Ufficio\" is not accepting jobs.", Tipo::Rifiutato,
         "Destination \"Ufficio\" is not accepting jobs."},
        {"robustness: cupsd's own language", 0x0506,
         "La destinazione \"Ufficio\" non sta accettando le stampe.", Tipo::Rifiutato,
         "La destinazione \"Ufficio\" non sta accettando le stampe."},
        {"robustness: queue gone or cupsd down", 0x0500, "No such file or directory",
         Tipo::NonInviato, "No such file or directory"},
        {"robustness: forbidden", 0x0401, "Forbidden", Tipo::NonInviato, "Forbidden"},
        {"robustness: redirection is no job", 0x0280, "See Other", Tipo::NonInviato, "See Other"},
        {"robustness: no message", 0x0503, nullptr, Tipo::NonInviato, "errore IPP 0x0503"},
        {"robustness: empty message", 0x0506, "", Tipo::Rifiutato, "errore IPP 0x0506"},
        {"robustness: libcups' invalid status", -1, "", Tipo::NonInviato, "errore IPP 0xffffffff"},
    };
    for (const CasoIpp& c : casi) {
        SCOPED_TRACE(c.nome);
        const EsitoInvio e = EsitoIpp(c.stato, c.messaggio);
        EXPECT_EQ(e.tipo, c.tipo);
        EXPECT_EQ(e.accettato(), c.tipo == Tipo::Accettato);
        EXPECT_EQ(e.motivo, c.motivo);
    }
}

TEST(EsitoInvio, TestoPerIlRapportoDiErrore)
{
    struct Caso {
        const char* nome;
        std::string stampante;
        EsitoInvio esito;
        std::string testo;
    };
    const std::vector<Caso> casi = {
        {"nominal: accepted, nothing to say", "Ufficio", {Tipo::Accettato, ""}, ""},
        {"nominal: refused, cupsd's reason without its period",
         "Ufficio",
         {Tipo::Rifiutato, "Destination \"Ufficio\" is not accepting jobs."},
         "La stampante \"Ufficio\" non accetta lavori: Destination \"Ufficio\" is not "
         "accepting jobs"},
        {"nominal: not sent",
         "Ufficio",
         {Tipo::NonInviato, "No such file or directory"},
         "Impossibile inviare la stampa alla stampante \"Ufficio\": No such file or directory"},
        {"robustness: trailing blanks and line break",
         "Aula 2",
         {Tipo::NonInviato, "Forbidden. \n"},
         "Impossibile inviare la stampa alla stampante \"Aula 2\": Forbidden"},
        {"robustness: printer name in UTF-8",
         "Laboratorio \xc3\xa8",
         {Tipo::Rifiutato, "chiusa"},
         "La stampante \"Laboratorio \xc3\xa8\" non accetta lavori: chiusa"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(TestoInvioFallito(c.stampante, c.esito), c.testo);
    }
    EXPECT_EQ(TestoStampanteNonDisponibile("Ufficio"),
              "La stampante \"Ufficio\" non \xc3\xa8 disponibile");
}

} // namespace
} // namespace vendrisa
