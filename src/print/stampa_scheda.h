#pragma once
// The card print-out: the whole card in its fixed layout, over any page surface.

#include "superficie.h"

#include "card/scheda.h"

#include <string>

namespace vendrisa
{

// Lays the card out once: IniziaStampa, the fixed sequence of lines, FineStampa.
// Reads the card only.
void StampaScheda(const Scheda& scheda, SuperficiePagina& superficie);

// The disciplines line: the first five non-empty disciplines each followed by one blank,
// then the sixth as it stands.
std::string RigaDiscipline(const Scheda& scheda);

} // namespace vendrisa
