/*
 * Turns a UTF-8 line into a coverage bitmap drawn with the built-in pixel font. renderPixelLine
 * decodes the text and sizes the bitmap for one cell per code point plus a left gap. DrawCell then
 * paints each lit glyph bit as an s x s square through FillSquare, which clips every square to the
 * bitmap.
 */
#include "PixelLineRenderer.h"

#include <algorithm>

#include "PixelGlyphs.h"
#include "Utf8.h"

namespace text {
namespace {

// Each cell is 5 glyph columns and one gap column wide.
constexpr int32_t kCellColumns = kPixelGlyphColumns + 1;

// The right and bottom edges clip through x1 and y1, the left and top through max(…, 0), so a
// square partly outside still draws its visible part.
void FillSquare(TextBitmap& out, int32_t x, int32_t y, int32_t size) {
  const int32_t x1 = std::min(x + size, out.width);
  const int32_t y1 = std::min(y + size, out.height);
  for (int32_t row = std::max(y, 0); row < y1; ++row) {
    for (int32_t col = std::max(x, 0); col < x1; ++col) out.At(col, row) = 255;
  }
}

void DrawCell(TextBitmap& out, int cell, int32_t left, int32_t top, int32_t s) {
  const auto& glyph = PixelGlyphs[cell];
  for (int r = 0; r < kPixelGlyphRows; ++r) {
    for (int c = 0; c < kPixelGlyphColumns; ++c) {
      if (glyph[r] & (1 << (kPixelGlyphColumns - 1 - c))) FillSquare(out, left + c * s, top + r * s, s);
    }
  }
}

}  // namespace

bool renderPixelLine(std::string_view text, int32_t rowHeight, TextBitmap& out) {
  const auto codePoints = decodeUtf8(text);
  const int32_t n = static_cast<int32_t>(codePoints.size());
  // Glyph pixel scale: rowHeight 30 gives s = 3, and any row under 20 gives 1, so small rows still
  // show whole glyphs.
  const int32_t s = rowHeight >= 20 ? rowHeight / 10 : 1;
  // The line is one gap of s followed by 6 s per cell, so 3 code points at s = 3 give 3 * 19 = 57
  // texels. Height 10 s leaves 2 s above and 1 s below the 7 glyph rows. The minimum of 8 keeps an
  // empty line from being zero wide.
  out.Reset(std::max(8, s * (kCellColumns * n + 1)), 10 * s);
  for (int32_t i = 0; i < n; ++i) {
    DrawCell(out, pixelGlyphIndex(codePoints[i]), s + kCellColumns * s * i, 2 * s, s);
  }
  return true;
}

}  // namespace text
