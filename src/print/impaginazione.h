#pragma once
// Line-oriented page layout from the top down over a page surface: pitch, cursor, page
// breaks with a running header from page 2, and the warning when page 3 begins.

#include "superficie.h"

#include <functional>
#include <string>

namespace vendrisa
{

// All in device units of the surface. Meaningful between IniziaStampa and FineStampa.
struct StatoStampa {
    int AltezzaRiga = 0;
    int PosizioneY = 0;
    int MargineSinistro = 0;
    int MargineSuperiore = 0;
};

inline constexpr int MarginePagina = 250; // device units, deliberately not scaled with dpi
inline constexpr const char* TestoAvvisoTerzaPagina =
    "Attenzione: la scheda supera le due facciate, si prega di ridurre.";
inline constexpr const char* TitoloAvvisoTerzaPagina = "AVVISO";

class Impaginazione
{
public:
    // titolo is read each time a running header is drawn.
    using LettoreTitolo = std::function<std::string()>;

    Impaginazione(SuperficiePagina& superficie, LettoreTitolo titolo);

    void IniziaStampa();
    void FineStampa();
    bool PaginaPiena() const;
    void IntestazionePagina();

    void RigaCentrata(const std::string& testo);
    void TitoloCentrato(const std::string& testo);
    // Each line a paragraph of its own, unless ContinuaParagrafo came before it: a memo's
    // paragraph runs over the lines the reflow cut it into.
    void StampaRiga(const std::string& testo);
    void ContinuaParagrafo() { continua_ = true; }
    void StampaEtichetta(const std::string& etichetta, const std::string& valore);
    void StampaCorsivo(const std::string& testo);
    void RigaVuota();

    const StatoStampa& Stato() const { return stato_; }
    SuperficiePagina& Superficie() { return superficie_; }

private:
    void InterrompiSePiena();
    int XCentrato(const std::string& testo);

    SuperficiePagina& superficie_;
    LettoreTitolo titolo_;
    StatoStampa stato_;
    bool continua_ = false;
};

} // namespace vendrisa
