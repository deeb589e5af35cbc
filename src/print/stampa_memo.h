#pragma once
// Reflow of a memo's display lines into printed paragraphs at the printable width.

#include "impaginazione.h"

#include "card/scheda.h"

namespace vendrisa
{

// Joins the lines with one blank, ends a paragraph at an empty line, cuts an overflowing line
// once at a blank, and prints every line through StampaRiga. Call between IniziaStampa and
// FineStampa with the document font in force.
void StampaMemo(Impaginazione& impaginazione, const Righe& righe);

} // namespace vendrisa
