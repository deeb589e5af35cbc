#pragma once
// Deterministic cards for the robustness tests, rebuilt identically by the helper process
// and by the test that checks what the helper left on disk.

#include "card/scheda.h"

#include <cstddef>

namespace vendrisa::prova
{

constexpr int NumeroVarianti = 3;

// A card whose memos hold about byteMemo bytes in all (each variant a different size and a
// different split among the three memos), with every byte value the format can store
// (LF and NUL included, no CR, no byte 26), blanks at both ends of some lines, and lines
// that look like markers.
Scheda SchedaGrande(int variante, size_t byteMemo);

} // namespace vendrisa::prova
