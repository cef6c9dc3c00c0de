/*
 * Turns the brand text into atlas rows. splitBrandLines breaks the text into lines,
 * replaceBrandTokens fills in the clock, brandFont picks a catalogue entry or a built-in fallback,
 * and BrandText::updateBrandText draws each line into its own atlas row and records per-row
 * numbers for the shader.
 */
#include "BrandText.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace brand {
namespace {

// Replaces every occurrence of token. The replacement holds only digits and separators, so it can
// never complete a token with its neighbours and the search may go on after it.
void ReplaceAll(std::string& line, std::string_view token, const std::string& value) {
  for (size_t at = line.find(token); at != std::string::npos; at = line.find(token, at + value.size()))
    line.replace(at, token.size(), value);
}

}  // namespace

std::vector<std::string> splitBrandLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\n' && c != '|' && c != '\r') {
      line += c;
      continue;
    }
    lines.push_back(std::move(line));
    line.clear();
    // A CR followed by LF is one break because the LF is skipped, so "a\r\nb" gives {"a","b"}
    // while "a\n\nb" gives {"a","","b"}.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  lines.push_back(std::move(line));
  return lines;
}

std::string replaceBrandTokens(std::string line, const std::tm& local) {
  char time[32], date[32];
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  // tm_mon counts from 0 and tm_year from 1900, hence the +1 and +1900.
  std::snprintf(date, sizeof date, "%02d/%02d/%04d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
  ReplaceAll(line, "{TIME}", time);
  ReplaceAll(line, "{DATE}", date);
  return line;
}

const text::FontEntry& brandFont(const text::FontCatalogue& catalogue, int index) {
  // Built once and kept for the program's life, so the returned reference stays valid when the
  // catalogue is empty.
  static const text::FontEntry pixelFont = [] {
    text::FontEntry e;
    e.name = text::kPixelFontName;
    return e;
  }();
  if (catalogue.empty()) return pixelFont;
  // Example with 5 entries: index -3 gives entry 0 and index 99 gives entry 4.
  return catalogue[std::clamp<size_t>(index <= 0 ? 0 : size_t(index), 0, catalogue.size() - 1)];
}

int BrandText::updateBrandText(std::vector<std::string> lines, const text::FontEntry& font, const std::tm& local) {
  if (lines.size() > size_t(kMaxLines)) lines.resize(kMaxLines);
  brandAtlas.ensure(kAtlasWidth, kRowHeight, kMaxLines);
  const float atlasHeight = float(kRowHeight * kMaxLines);
  // Rows left over from a frame with more lines become zero again, so the shader treats them as
  // unused.
  brandRowInfo.fill(0.0f);
  for (size_t i = 0; i < lines.size(); ++i) {
    const float w = brandAtlas.setRow(int32_t(i), font, replaceBrandTokens(std::move(lines[i]), local));
    float* row = &brandRowInfo[4 * i];
    // Clamped to 1 texel so the right edge is never 0; a width of 512 gives 0.25.
    row[0] = std::max(w, 1.0f) / kAtlasWidth;
    // Row i spans v from i*64/1024 to (i+1)*64/1024; row 2 gives 0.125 to 0.1875.
    row[1] = float(i * kRowHeight) / atlasHeight;
    row[2] = float(i * kRowHeight + kRowHeight) / atlasHeight;
    row[3] = w > 0.0f ? w / kRowHeight : 0.0f;
  }
  return int(lines.size());
}

void BrandText::release() {
  brandAtlas.release();
}

}  // namespace brand
