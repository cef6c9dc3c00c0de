/*
 * Keeps a GL_R8 texture whose horizontal bands each hold one rendered line of text. ensure
 * (re)creates the zeroed texture and resets the per-row cache. setRow truncates the text and
 * returns the cached width when the font name and text match the row's key. Otherwise it renders
 * through RenderLine, which picks the pixel or TrueType renderer and shrinks to the atlas width,
 * and uploads a whole band with UploadBand. The initial fill and every upload run under
 * ScopedUnpackAlignment, since band widths need not be multiples of 4.
 */
#include "TextAtlas.h"

#include <algorithm>
#include <cstring>

#include "LoadedFont.h"
#include "PixelLineRenderer.h"
#include "ScopedBindings.h"
#include "TextBitmap.h"
#include "TrueTypeLineRenderer.h"
#include "Utf8.h"

namespace text {
namespace {

// Separates font name and text in a row key, so name "ab" with text "c" and name "a" with text
// "bc" give different keys unless a name contains this byte.
constexpr char kKeySeparator = '\x1F';
constexpr float kTrueTypeHeightOfRow = 0.82f;

// Byte rows of any width go up unpadded while it lives; the caller's setting comes back after.
class ScopedUnpackAlignment {
 public:
  ScopedUnpackAlignment() {
    // Saves the current alignment so the destructor can restore whatever the caller had.
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &previous);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  }
  ~ScopedUnpackAlignment() { glPixelStorei(GL_UNPACK_ALIGNMENT, previous); }
  ScopedUnpackAlignment(const ScopedUnpackAlignment&) = delete;
  ScopedUnpackAlignment& operator=(const ScopedUnpackAlignment&) = delete;

 private:
  GLint previous = 4;
};

std::string RowKey(const FontEntry& entry, std::string_view text) {
  std::string key = entry.name;
  key += kKeySeparator;
  key += text;
  return key;
}

}  // namespace

void TextAtlas::ensure(int32_t newWidth, int32_t newRowHeight, int32_t newRows) {
  // Returning early keeps both the texture contents and the row cache.
  if (texture != 0 && newWidth == width && newRowHeight == rowHeight && newRows == rows) return;
  if (texture != 0) glDeleteTextures(1, &texture);
  width = newWidth;
  rowHeight = newRowHeight;
  rows = newRows;
  glGenTextures(1, &texture);
  {
    ffglex::ScopedTextureBinding binding(texture);
    {
      ScopedUnpackAlignment alignment;
      // The zero fill makes every row start empty rather than undefined.
      const std::vector<uint8_t> zeros(static_cast<size_t>(width) * rowHeight * rows, 0);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, rowHeight * rows, 0, GL_RED, GL_UNSIGNED_BYTE, zeros.data());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  // Every real key contains the separator, so an empty key never matches and each row renders on
  // its first setRow.
  rowKey.assign(static_cast<size_t>(rows), std::string());
  rowWidth.assign(static_cast<size_t>(rows), 0.0f);
}

float TextAtlas::setRow(int32_t row, const FontEntry& entry, std::string_view fullText) {
  if (row < 0 || row >= rows || texture == 0) return 0.0f;
  const std::string_view text = truncateCodePoints(fullText, kMaxRowCodePoints);
  std::string key = RowKey(entry, text);
  // Same font name and text as last time: the band already holds this line, so the stored width
  // comes back without GL work.
  if (key == rowKey[row]) return rowWidth[row];

  // The band is always a full zeroed row, so uploading it also erases a previous, longer line.
  std::vector<uint8_t> band(static_cast<size_t>(width) * rowHeight, 0);
  float result = 0.0f;
  TextBitmap line;
  if (!text.empty() && RenderLine(entry, text, line)) {
    // Clipped on both axes; RenderLine has already shrunk wider lines, so columns is normally the
    // line's own width.
    const int32_t columns = std::min(width, line.width);
    const int32_t lines = std::min(rowHeight, line.height);
    for (int32_t y = 0; y < lines; ++y) {
      std::memcpy(band.data() + static_cast<size_t>(y) * width,
                  line.pixels.data() + static_cast<size_t>(y) * line.width, static_cast<size_t>(columns));
    }
    result = static_cast<float>(columns);
  }
  UploadBand(row, band);
  // Key and width are stored even when rendering failed, so a font that cannot draw is not tried
  // again for the same text.
  rowKey[row] = std::move(key);
  rowWidth[row] = result;
  return result;
}

void TextAtlas::release() {
  if (texture != 0) glDeleteTextures(1, &texture);
  texture = 0;
  rowKey.clear();
  rowWidth.clear();
}

bool TextAtlas::RenderLine(const FontEntry& entry, std::string_view text, TextBitmap& line) const {
  bool rendered = false;
  if (entry.IsPixelFont()) {
    rendered = renderPixelLine(text, rowHeight, line);
  } else {
    // Truncates toward zero, so rowHeight 33 gives pixel height 27.
    const auto pixelHeight = static_cast<int32_t>(static_cast<float>(rowHeight) * kTrueTypeHeightOfRow);
    rendered = renderTrueTypeLine(openFont(entry), text, pixelHeight, line);
  }
  if (rendered && line.width > width) fitRowBitmap(line, width);
  return rendered;
}

void TextAtlas::UploadBand(int32_t row, const std::vector<uint8_t>& band) const {
  ffglex::ScopedTextureBinding binding(texture);
  ScopedUnpackAlignment alignment;
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, row * rowHeight, width, rowHeight, GL_RED, GL_UNSIGNED_BYTE, band.data());
}

}  // namespace text
