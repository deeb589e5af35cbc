#pragma once
// A card from the JSON object that "vd4 json" writes (the "file" key is allowed and ignored).

#include "card/file_sicuro.h"
#include "card/scheda.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vendrisa::cli
{

// The longest JSON text of one card: the limit of a card's file. Its JSON is seldom shorter
// than the file (only escapes and characters beyond ASCII make it longer), so a card refused
// for it would hardly ever have fitted; and the input is refused while it is read, never held
// whole.
constexpr std::size_t LimiteSchedaJson = LimiteFile;
// Italian, for a text over that limit.
std::string MessaggioJsonTroppoGrande();

// Builds the card, or gives nullopt and one Italian message per problem found (a text over
// LimiteSchedaJson, invalid JSON, not an object, unknown or repeated key, wrong type, a
// character Windows-1252 cannot hold, a CR or a byte 26). Missing keys leave their fields
// empty.
std::optional<Scheda> SchedaDaJson(std::string_view testo, std::vector<std::string>& errori);

} // namespace vendrisa::cli
