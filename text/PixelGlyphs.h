#pragma once
// The built-in 5 x 7 pixel font and the mapping of any code point onto one of its cells.
#include <array>
#include <cstdint>

namespace text {

// Cell k (0 to 94) draws ASCII 32 + k, cell 95 a degree sign. Byte r is glyph row r, top first;
// bit 4 is the leftmost column, bit 0 the rightmost.
constexpr int kPixelGlyphCount = 96;
constexpr int kPixelGlyphRows = 7;
constexpr int kPixelGlyphColumns = 5;
constexpr int kDegreeCell = 95;
constexpr int kQuestionMarkCell = '?' - 32;
extern const std::array<std::array<uint8_t, kPixelGlyphRows>, kPixelGlyphCount> PixelGlyphs;

// An accented Latin letter and the plain ASCII letter that stands for it.
struct Transliteration {
  uint16_t codePoint;
  char letter;
};
constexpr int kTransliterationCount = 341;
// Sorted ascending by code point.
extern const std::array<Transliteration, kTransliterationCount> TransliterationTable;

// The cell that draws codePoint: printable ASCII as itself, typographic punctuation as its ASCII
// look-alike, accented Latin letters as their base letter, everything else as the question mark.
int pixelGlyphIndex(uint32_t codePoint);

}  // namespace text
