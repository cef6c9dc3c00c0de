#pragma once
#include <array>

#include "FontCatalogue.h"

namespace text {

// The eight TrueType faces built into the library, in catalogue order (entries 1 to 8).
const std::array<FontEntry, 8>& embeddedFonts();

}  // namespace text
