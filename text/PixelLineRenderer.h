#pragma once
#include <cstdint>
#include <string_view>

#include "TextBitmap.h"

namespace text {

// Draws a UTF-8 line with the built-in 5 x 7 pixel font, each glyph pixel a square of rowHeight / 10
// texels (1 for rows under 20). Every code point takes one cell; always succeeds.
bool renderPixelLine(std::string_view text, int32_t rowHeight, TextBitmap& out);

}  // namespace text
