#pragma once
// A card from the JSON object that "vd4 json" writes (the "file" key is allowed and ignored).

#include "card/scheda.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vendrisa::cli
{

// Builds the card, or gives nullopt and one Italian message per problem found (invalid
// JSON, not an object, unknown or repeated key, wrong type, a character Windows-1252
// cannot hold, a CR or a byte 26). Missing keys leave their fields empty.
std::optional<Scheda> SchedaDaJson(std::string_view testo, std::vector<std::string>& errori);

} // namespace vendrisa::cli
