#include "TrueTypeLineRenderer.h"

#include <algorithm>
#include <cmath>

#include "EmbeddedFonts.h"
#include "Utf8.h"

namespace text {
namespace {

constexpr float kMargin = 4.0f;
constexpr float kFallbackScale = 0.92f;
constexpr int kMaxGlyphBox = 4095;
// However a font measures its glyphs, a line bitmap is never wider: the atlas shrinks it to its own
// width anyway.
constexpr float kMaxLineWidth = 32768.0f;
// Be Vietnam Pro Black: catalogue entry 4, so both share one cached record.
constexpr size_t kFallbackEmbeddedIndex = 3;

// A font at the size it draws with.
struct ScaledFace {
  const LoadedFont* font;
  float scale;
  const stbtt_fontinfo* info() const { return &font->info; }
};

// One code point of the line with the face that draws it.
struct PlacedGlyph {
  uint32_t codePoint;
  const ScaledFace* face;
  int glyph;
};

FontHandle FallbackFont() {
  FontHandle fallback = openFont(embeddedFonts()[kFallbackEmbeddedIndex]);
  return fallback && fallback->ok ? fallback : nullptr;
}

float FontHeightUnits(const stbtt_fontinfo& info) {
  int ascent = 0, descent = 0, lineGap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
  return static_cast<float>(ascent - descent);
}

std::vector<PlacedGlyph> PlaceGlyphs(const std::vector<uint32_t>& codePoints, const ScaledFace& main,
                                     const ScaledFace* fallback) {
  std::vector<PlacedGlyph> glyphs;
  glyphs.reserve(codePoints.size());
  for (uint32_t cp : codePoints) {
    const int g = main.font->UsableGlyph(stbtt_FindGlyphIndex(main.info(), static_cast<int>(cp)));
    if (fallback && cp > 127 && g == 0) {
      const int fg = fallback->font->UsableGlyph(stbtt_FindGlyphIndex(fallback->info(), static_cast<int>(cp)));
      if (fg != 0) {
        glyphs.push_back({cp, fallback, fg});
        continue;
      }
    }
    glyphs.push_back({cp, &main, g});
  }
  return glyphs;
}

// The pen advance after glyph i, with the pair kerning of its face when the next glyph shares it.
float glyphAdvance(const std::vector<PlacedGlyph>& glyphs, size_t i) {
  const PlacedGlyph& g = glyphs[i];
  int advance = 0, leftBearing = 0;
  stbtt_GetGlyphHMetrics(g.face->info(), g.glyph, &advance, &leftBearing);
  float result = static_cast<float>(advance) * g.face->scale;
  if (i + 1 < glyphs.size() && glyphs[i + 1].face == g.face) {
    result +=
        static_cast<float>(stbtt_GetGlyphKernAdvance(g.face->info(), g.glyph, glyphs[i + 1].glyph)) * g.face->scale;
  }
  return result;
}

// Copies a rasterised glyph into the line, keeping the brighter coverage where glyphs overlap.
void BlendGlyph(TextBitmap& out, const std::vector<unsigned char>& glyph, int gw, int gh, int left, int top) {
  for (int l = 0; l < gh; ++l) {
    const int y = top + l;
    if (y < 0 || y >= out.height) continue;
    for (int c = 0; c < gw; ++c) {
      const int x = left + c;
      if (x < 0 || x >= out.width) continue;
      out.At(x, y) = std::max(out.At(x, y), glyph[static_cast<size_t>(l) * gw + c]);
    }
  }
}

// A glyph whose outline fails its checks draws nothing, like an empty one; the pen still advances.
// Only the rows of its box that fall inside the line are rasterised, so a font that claims huge
// glyph boxes costs no more than the line itself.
void DrawGlyph(TextBitmap& out, const PlacedGlyph& g, float pen, int baseline) {
  if (pen >= static_cast<float>(out.width) || !g.face->font->GlyphDrawable(g.glyph)) return;
  const float shift = pen - std::trunc(pen);
  const float s = g.face->scale;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBoxSubpixel(g.face->info(), g.glyph, s, s, shift, 0.0f, &x0, &y0, &x1, &y1);
  const int gw = x1 - x0;
  const int gh = y1 - y0;
  if (gw < 1 || gw > kMaxGlyphBox || gh < 1 || gh > kMaxGlyphBox) return;
  const int top = baseline + y0;
  const int firstRow = std::max(0, -top);
  const int rows = std::min(gh, out.height - top) - firstRow;
  if (rows < 1) return;
  std::vector<unsigned char> glyph(static_cast<size_t>(gw) * rows, 0);
  stbtt_vertex* shape = nullptr;
  const int vertices = stbtt_GetGlyphShape(g.face->info(), g.glyph, &shape);
  stbtt__bitmap window{gw, rows, gw, glyph.data()};
  // As stbtt_MakeGlyphBitmapSubpixel rasterises the whole box, from its first line in the line.
  stbtt_Rasterize(&window, 0.35f, shape, vertices, s, s, shift, 0.0f, x0, y0 + firstRow, 1, nullptr);
  stbtt_FreeShape(g.face->info(), shape);
  BlendGlyph(out, glyph, gw, rows, static_cast<int>(pen) + x0, top + firstRow);
}

}  // namespace

bool renderTrueTypeLine(const LoadedFont* font, std::string_view text, int32_t pixelHeight, TextBitmap& out) {
  if (!font || !font->ok) return false;
  const FontHandle fallbackFont = FallbackFont();
  const float px = static_cast<float>(pixelHeight);
  const ScaledFace main{font, stbtt_ScaleForPixelHeight(&font->info, px)};
  ScaledFace fallback{};
  if (fallbackFont) fallback = {fallbackFont.get(), kFallbackScale * px / FontHeightUnits(fallbackFont->info)};

  int ascent = 0, descent = 0, lineGap = 0;
  stbtt_GetFontVMetrics(&font->info, &ascent, &descent, &lineGap);
  const int height = static_cast<int>(static_cast<float>(ascent - descent) * main.scale) + 8;
  const int baseline = static_cast<int>(static_cast<float>(ascent) * main.scale) + 4;

  const auto glyphs = PlaceGlyphs(decodeUtf8(text), main, fallbackFont ? &fallback : nullptr);
  float penEnd = kMargin;
  for (size_t i = 0; i < glyphs.size(); ++i) penEnd += glyphAdvance(glyphs, i);
  out.Reset(std::max(8, static_cast<int>(std::clamp(penEnd, 0.0f, kMaxLineWidth)) + 8), height);

  float pen = kMargin;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    DrawGlyph(out, glyphs[i], pen, baseline);
    pen += glyphAdvance(glyphs, i);
  }
  return true;
}

}  // namespace text
