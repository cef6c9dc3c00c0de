#pragma once
#include <cstdint>
#include <string_view>

#include "LoadedFont.h"
#include "TextBitmap.h"

namespace text {

// Draws a UTF-8 line with font at pixelHeight on one baseline, about 4 texels of margin around it.
// Non-ASCII characters the font lacks come from the embedded Be Vietnam Pro Black at 92 % size.
// False when font is null or not usable.
bool renderTrueTypeLine(const LoadedFont* font, std::string_view text, int32_t pixelHeight, TextBitmap& out);
inline bool renderTrueTypeLine(const FontHandle& font, std::string_view text, int32_t pixelHeight, TextBitmap& out) {
  return renderTrueTypeLine(font.get(), text, pixelHeight, out);
}

}  // namespace text
