#include "TextFuzzEntries.h"

#include <string_view>

#include "FontFileFaces.h"
#include "FontNameTable.h"
#include "PixelGlyphs.h"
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
    if (face.faceIndex <= previous || face.faceIndex >= static_cast<int32_t>(text::kMaxCollectionFaces)) return false;
    if (face.name.empty()) return false;
    previous = face.faceIndex;
  }
  return true;
}

bool FuzzDecodeUtf8(const uint8_t* data, size_t size) {
  const auto codePoints = text::decodeUtf8({reinterpret_cast<const char*>(data), size});
  if (codePoints.size() > size || (size > 0 && codePoints.empty())) return false;
  for (uint32_t cp : codePoints) {
    const int cell = text::pixelGlyphIndex(cp);
    if (cp >= 0x200000 || cell < 0 || cell >= text::kPixelGlyphCount) return false;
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
