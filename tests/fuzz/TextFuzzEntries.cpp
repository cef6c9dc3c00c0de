/*
 * Checks each text parser's result against rules it must keep for any bytes. FuzzTextInput sends
 * the rest of the input to the face-name, file-faces or UTF-8 check, chosen by the first byte.
 * FuzzFontFace runs the file-faces check first, then parses every face index up to the collection
 * limit and draws a line with each face that parses. IsCleanLabel is a separate strict UTF-8
 * reader that judges what cleanLabelText returns.
 */
#include "TextFuzzEntries.h"

#include <algorithm>
#include <string_view>

#include "FontFileFaces.h"
#include "FontNameTable.h"
#include "LoadedFont.h"
#include "PixelGlyphs.h"
#include "TrueTypeLineRenderer.h"
#include "Utf8.h"

namespace textfuzz {

bool FuzzFaceName(const uint8_t* data, size_t size) {
  const std::string name = text::readFaceName({data, size});
  // Two kept strings, each at most three bytes per UTF-16 unit, joined by a space.
  return name.size() <= 3 * size + 1 && (name.empty() || name[0] != '.');
}

bool FuzzFontFileFaces(const uint8_t* data, size_t size) {
  text::MemoryByteSource source({data, size});
  const auto faces = text::listNamedFaces(source);
  if (faces.size() > text::kMaxCollectionFaces) return false;
  int32_t previous = -1;
  for (const auto& face : faces) {
    // Indices must rise strictly and stay below the limit, so no face is listed twice.
    if (face.faceIndex <= previous || face.faceIndex >= static_cast<int32_t>(text::kMaxCollectionFaces)) return false;
    if (face.name.empty()) return false;
    previous = face.faceIndex;
  }
  return true;
}

// Strictly valid UTF-8 without control characters or surrogates, no space at either end or twice.
bool IsCleanLabel(std::string_view label, size_t maxCodePoints) {
  size_t count = 0;
  for (size_t i = 0; i < label.size(); ++count) {
    const auto b = static_cast<uint8_t>(label[i]);
    // The length comes from the lead byte alone; the next line rejects stray continuation bytes
    // and 0xC0 or 0xC1.
    const size_t length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    if (b >= 0x80 && b < 0xC2) return false;
    if (i + length > label.size()) return false;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<uint8_t>(label[i + k]) & 0xC0) != 0x80) return false;
    const uint32_t cp = text::decodeUtf8(label.substr(i, length))[0];
    // Indexed by sequence length, this rejects overlong forms: a three-byte sequence must give at
    // least 0x800.
    const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < smallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return false;
    i += length;
  }
  const bool spaced = !label.empty() && (label.front() == ' ' || label.back() == ' ');
  return count <= maxCodePoints && !spaced && label.find("  ") == std::string_view::npos;
}

bool FuzzDecodeUtf8(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto codePoints = text::decodeUtf8(bytes);
  // Each code point takes at least one byte, and input that is not empty must yield at least one.
  if (codePoints.size() > size || (size > 0 && codePoints.empty())) return false;
  for (uint32_t cp : codePoints) {
    const int cell = text::pixelGlyphIndex(cp);
    // Every code point the decoder returns, whatever the bytes, must map to a pixel-glyph cell.
    if (cp >= 0x200000 || cell < 0 || cell >= text::kPixelGlyphCount) return false;
  }
  // For example, 10 bytes give a cut of 3, so the kept text must decode to min(3, count) code
  // points.
  const size_t cut = size % 7;
  const std::string_view kept = text::truncateCodePoints(bytes, cut);
  if (text::decodeUtf8(kept).size() != std::min(cut, codePoints.size())) return false;
  return IsCleanLabel(text::cleanLabelText(bytes, 64), 64) && IsCleanLabel(text::cleanLabelText(bytes, 3), 3);
}

bool FuzzFontFace(const uint8_t* data, size_t size) {
  if (!FuzzFontFileFaces(data, size)) return false;
  const std::span<const uint8_t> file(data, size);
  for (int32_t face = 0; face < static_cast<int32_t>(text::kMaxCollectionFaces); ++face) {
    const text::FontHandle font = text::parseFont(file, face);
    if (!font->ok) continue;
    text::TextBitmap line;
    if (!text::renderTrueTypeLine(font, "Ag Hxy 0.9 \xc3\xa9\xe1\xbb\x87 \xef\xac\x81 W", 39, line)) return false;
    // The drawn line must stay within these bounds for the 39-pixel size requested.
    if (line.height < 8 || line.height > 39 + 9 || line.width < 8 || line.width > 32768 + 8) return false;
  }
  return true;
}

bool FuzzTextInput(const uint8_t* data, size_t size) {
  if (size == 0) return true;
  switch (data[0] % 3) {
    case 0:
      return FuzzFaceName(data + 1, size - 1);
    case 1:
      return FuzzFontFileFaces(data + 1, size - 1);
    default:
      return FuzzDecodeUtf8(data + 1, size - 1);
  }
}

}  // namespace textfuzz
