/*
 * Shrinks a line bitmap to a target width by box averaging. SourceSpan maps each target cell to
 * the run of source cells it covers, and BoxAverage averages that block.
 */
#include "TextBitmap.h"

#include <algorithm>

namespace text {
namespace {

// The source span [first, last) that target cell i covers at factor f.
struct Span {
  int32_t first;
  int32_t last;
};

// At f = 0.5, cell 3 covers source [6, 8). The first + 1 floor keeps at least one source cell, and
// the limit clamp keeps spans inside the bitmap.
Span SourceSpan(int32_t i, float f, int32_t limit) {
  const int32_t first = static_cast<int32_t>(static_cast<float>(i) / f);
  const int32_t last = std::max(static_cast<int32_t>(static_cast<float>(i + 1) / f), first + 1);
  return {std::min(first, limit), std::min(last, limit)};
}

uint8_t BoxAverage(const TextBitmap& source, Span columns, Span lines) {
  uint32_t sum = 0;
  uint32_t count = 0;
  for (int32_t l = lines.first; l < lines.last; ++l) {
    for (int32_t c = columns.first; c < columns.last; ++c) {
      sum += source.At(c, l);
      ++count;
    }
  }
  return count ? static_cast<uint8_t>(sum / count) : 0;
}

}  // namespace

void fitRowBitmap(TextBitmap& bitmap, int32_t targetWidth) {
  const int32_t w = bitmap.width;
  const int32_t h = bitmap.height;
  // Nothing to do for lines already narrow enough, empty bitmaps or a target of zero or less.
  if (w <= targetWidth || h <= 0 || targetWidth <= 0) return;
  const float f = static_cast<float>(targetWidth) / static_cast<float>(w);
  // The same factor scales the height. A 200 x 40 line fit to width 100 becomes 100 x 20, drawn
  // from row 10 of a 40-row bitmap.
  const int32_t newHeight = std::max(static_cast<int32_t>(static_cast<float>(h) * f), 1);
  const int32_t top = (h - newHeight) / 2;
  TextBitmap fitted;
  fitted.Reset(targetWidth, h);
  for (int32_t y = 0; y < newHeight; ++y) {
    const Span lines = SourceSpan(y, f, h);
    for (int32_t x = 0; x < targetWidth; ++x) {
      fitted.At(x, top + y) = BoxAverage(bitmap, SourceSpan(x, f, w), lines);
    }
  }
  bitmap = std::move(fitted);
}

}  // namespace text
