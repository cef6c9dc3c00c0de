#pragma once
// A single-channel texture cut into equal horizontal bands, one rendered line of text per band.
#include <GL/glew.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FontCatalogue.h"
#include "TextBitmap.h"

namespace text {

// Owned by one effect instance and used only on its render thread with the GL context current.
// A row renders again only when its font name or text changes.
class TextAtlas {
 public:
  // A row shows at most this many code points of its text; the rest is dropped before rendering,
  // so no text, however long, costs more than a row's worth of work and memory.
  static constexpr size_t kMaxRowCodePoints = 256;

  TextAtlas() = default;
  TextAtlas(const TextAtlas&) = delete;
  TextAtlas& operator=(const TextAtlas&) = delete;

  // Makes sure a width x (rowHeight * rows) GL_R8 texture exists; all rows start empty when it is
  // (re)created. Cheap while the dimensions stay the same.
  void ensure(int32_t width, int32_t rowHeight, int32_t rows);

  // Renders text (its first kMaxRowCodePoints code points) with entry's font into row and returns
  // the texels the line occupies from the left edge (0 for an empty text, a font that cannot be
  // opened or a row out of range).
  float setRow(int32_t row, const FontEntry& entry, std::string_view text);

  // Deletes the texture; the next ensure creates a new one.
  void release();

  int32_t width = 0;
  int32_t rowHeight = 0;
  int32_t rows = 0;
  GLuint texture = 0;
  std::vector<std::string> rowKey;  // font name, U+001F, text last rendered into the row
  std::vector<float> rowWidth;      // what setRow reported for the row

 private:
  // The line for entry, shrunk to the atlas width when wider; false when the font cannot draw.
  bool RenderLine(const FontEntry& entry, std::string_view text, TextBitmap& line) const;
  void UploadBand(int32_t row, const std::vector<uint8_t>& band) const;
};

}  // namespace text
