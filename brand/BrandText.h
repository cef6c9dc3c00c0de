#pragma once
// The brand text lines: up to 16 lines with the time and date filled in, rendered into a text atlas
// whose rows the shader reads through `brandTex`, `brandRow` and `brandLines`.
#include <array>
#include <ctime>
#include <string>
#include <vector>

#include "FontCatalogue.h"
#include "TextAtlas.h"

namespace brand {

// Splits a brand text into lines at line feeds, "|" and carriage returns (CR LF is one break); the
// text after the last break is the last line, so an empty text is one empty line.
std::vector<std::string> splitBrandLines(const std::string& text);

// Every "{TIME}" becomes the local time as HH:MM:SS, then every "{DATE}" the date as DD/MM/YYYY.
std::string replaceBrandTokens(std::string line, const std::tm& local);

// The catalogue entry of a `Font` value: indices at or below 0 take the first entry, indices past
// the end the last.
const text::FontEntry& brandFont(const text::FontCatalogue& catalogue, int index);

// Owned by one effect instance; used on its render thread with the GL context current.
class BrandText {
 public:
  static constexpr int kTextureUnit = 14;
  static constexpr int kMaxLines = 16;
  static constexpr int kAtlasWidth = 2048, kRowHeight = 64;

  // Renders the first kMaxLines lines, tokens replaced with `local`, into the atlas rows and fills
  // the row records; returns the number of lines. Rows whose font and text are unchanged are not
  // drawn again.
  int updateBrandText(std::vector<std::string> lines, const text::FontEntry& font, const std::tm& local);

  void release();

  GLuint texture() const { return brandAtlas.texture; }
  // Per row: right edge in u, top and bottom in v, width in line heights; zero for unused rows.
  const std::array<float, 4 * kMaxLines>& rows() const { return brandRowInfo; }

 private:
  text::TextAtlas brandAtlas;
  std::array<float, 4 * kMaxLines> brandRowInfo{};
};

}  // namespace brand
