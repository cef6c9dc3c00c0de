#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace text {

// The display name of a face from its sfnt 'name' table: the typographic family (or the family)
// followed by the style unless that is empty, "Regular" or "Book". Empty when the table is
// malformed or the family is missing or hidden (begins with ".").
std::string readFaceName(std::span<const uint8_t> nameTable);

}  // namespace text
