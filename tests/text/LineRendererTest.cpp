/*
 * Tests the two line renderers and the fitting step used for atlas rows. renderPixelLine scales a
 * 5 x 7 bitmap font by a whole factor. renderTrueTypeLine rasterises through a handle from
 * openFont and borrows missing characters from another face. fitRowBitmap squeezes a too-wide line
 * into a target width. Each test renders into a TextBitmap and checks its size, exact texels, or
 * the covered box that InkOf finds.
 */
#include <gtest/gtest.h>

#include "EmbeddedFonts.h"
#include "LoadedFont.h"
#include "PixelGlyphs.h"
#include "PixelLineRenderer.h"
#include "TextBitmap.h"
#include "TrueTypeLineRenderer.h"

namespace {

using text::TextBitmap;

// Indices into embeddedFonts() of a face without U+1EC7 and of a face that has it; the fallback
// tests below rely on both.
constexpr size_t kBebasNeue = 2, kBeVietnamPro = 3;

// The bounding box of all covered pixels.
struct Ink {
  // Starts inverted, with huge left and top and right and bottom at -1, so the first covered pixel
  // sets all four sides; a box that stays untouched keeps right at -1, which Empty tests.
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  int Height() const { return bottom - top + 1; }
  bool Empty() const { return right < 0; }
};

// Scans every texel and counts any nonzero value as ink; a blank bitmap returns the untouched box.
Ink InkOf(const TextBitmap& b) {
  Ink ink;
  for (int y = 0; y < b.height; ++y) {
    for (int x = 0; x < b.width; ++x) {
      if (b.At(x, y) == 0) continue;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
    }
  }
  return ink;
}

TEST(PixelLine, SizesCellsFromTheRowHeight) {
  // The expected sizes fit a scale s = max(1, rowHeight / 10), a height of 10s and a width of
  // max(8, s + 6s per code point): at 48, s = 4 gives 40 rows and 4 + 2 * 24 = 52 columns; 19 and
  // 16 both give s = 1 and 13 x 10; the empty text and the single cell at 8 stay at the minimum
  // width of 8; the two two-byte characters count as two cells.
  const struct {
    const char* text;
    int rowHeight, width, height;
  } cases[] = {{"AB", 48, 52, 40}, {"AB", 16, 13, 10}, {"AB", 64, 78, 60}, {"AB", 19, 13, 10},
               {"AB", 20, 26, 20}, {"", 48, 8, 40},    {"x", 8, 8, 10},    {"\xc3\xa9\xc3\xa9", 48, 52, 40}};
  for (const auto& c : cases) {
    TextBitmap out;
    ASSERT_TRUE(text::renderPixelLine(c.text, c.rowHeight, out));
    EXPECT_EQ(out.width, c.width) << c.text << " @" << c.rowHeight;
    EXPECT_EQ(out.height, c.height) << c.text << " @" << c.rowHeight;
    EXPECT_EQ(out.pixels.size(), static_cast<size_t>(c.width) * c.height);
  }
}

TEST(PixelLine, DrawsEachGlyphPixelAsAScaledSquare) {
  TextBitmap out;
  text::renderPixelLine("AB", 48, out);
  // A row height of 48 gives scale 4, so each cell is 6s = 24 texels wide, including one blank
  // column s wide.
  const int s = 4;
  for (int i = 0; i < 2; ++i) {
    const auto& glyph = text::PixelGlyphs['A' + i - 32];
    // Cell i starts after the s-wide left margin and i earlier cells of 6s, and 2s below the top.
    const int cellX = s + 6 * s * i, cellY = 2 * s;
    for (int r = 0; r < 7; ++r) {
      for (int c = 0; c < 5; ++c) {
        // Bit 4 is the leftmost of the five columns, so column c reads bit 4 - c.
        const uint8_t expected = (glyph[r] >> (4 - c)) & 1 ? 255 : 0;
        for (int dy = 0; dy < s; ++dy) {
          for (int dx = 0; dx < s; ++dx) ASSERT_EQ(out.At(cellX + c * s + dx, cellY + r * s + dy), expected);
        }
      }
    }
  }
  const Ink ink = InkOf(out);
  EXPECT_EQ(ink.top, 2 * s);  // margins: 2s above, s left, s below, the last gap on the right
  EXPECT_EQ(ink.left, s);
  EXPECT_EQ(ink.bottom, 9 * s - 1);
  // The ink ends at the fifth column of the second cell: 4 + 24 + 20 - 1 = 47.
  EXPECT_EQ(ink.right, s + 6 * s + 5 * s - 1);
}

TEST(FitRowBitmap, ShrinksToTheTargetWidthCentredVertically) {
  TextBitmap line;
  line.Reset(200, 40);
  for (int y = 0; y < 40; ++y) {
    // The left half is solid 255 and the right half is a checker of 200 and 0, so the two halves
    // stay distinguishable after shrinking.
    for (int x = 0; x < 200; ++x) line.At(x, y) = x < 100 ? 255 : ((x + y) % 2 ? 200 : 0);
  }
  // Halving the width also halves the content height to 20 rows, centred as rows 10 to 29 of the
  // unchanged 40-row bitmap.
  text::fitRowBitmap(line, 100);
  ASSERT_EQ(line.width, 100);
  ASSERT_EQ(line.height, 40);
  const Ink ink = InkOf(line);
  EXPECT_EQ(ink.top, 10);
  EXPECT_EQ(ink.bottom, 29);
  // Texel 10 comes from the solid left half.
  EXPECT_EQ(line.At(10, 15), 255);
  EXPECT_EQ(line.At(75, 15), 100);  // a 2 x 2 box of a checker pattern of 200 and 0
  // Above the centred band only the cleared margin remains.
  EXPECT_EQ(line.At(10, 5), 0);
}

TEST(FitRowBitmap, LeavesLinesThatFitAlone) {
  TextBitmap line;
  line.Reset(50, 10);
  line.At(3, 3) = 7;
  const auto before = line.pixels;
  // A line already as wide as the target must come back texel for texel.
  text::fitRowBitmap(line, 50);
  EXPECT_EQ(line.width, 50);
  EXPECT_EQ(line.pixels, before);
}

TEST(TrueTypeLine, FitsThePixelHeightWithAFourTexelMargin) {
  const text::FontHandle font = text::openFont(text::embeddedFonts()[0]);
  TextBitmap out;
  ASSERT_TRUE(text::renderTrueTypeLine(font, "Hello", 39, out));
  // 39 pixels of font height plus a 4-texel margin above and below give 47, with one texel allowed
  // for rounding.
  EXPECT_GE(out.height, 46);
  EXPECT_LE(out.height, 47);
  const Ink ink = InkOf(out);
  ASSERT_FALSE(ink.Empty());
  EXPECT_GE(ink.left, 3);
  EXPECT_GE(ink.top, 3);
  EXPECT_LE(ink.right, out.width - 5);
  EXPECT_LE(ink.bottom, out.height - 4);

  TextBitmap longer;
  text::renderTrueTypeLine(font, "Hello Hello", 39, longer);
  // The doubled text, which includes a space, must more than double the inked span; the 16 allows
  // for the margins that 2 * out.width counts twice.
  EXPECT_GT(longer.width, 2 * out.width - 16);
  EXPECT_EQ(longer.height, out.height);
}

TEST(TrueTypeLine, EmptyTextAndUnusableFonts) {
  TextBitmap out;
  ASSERT_TRUE(text::renderTrueTypeLine(text::openFont(text::embeddedFonts()[0]), "", 39, out));
  EXPECT_EQ(out.width, 12);  // the 4-texel left margin and 8 more
  EXPECT_TRUE(InkOf(out).Empty());
  text::LoadedFont broken;
  EXPECT_FALSE(text::renderTrueTypeLine(&broken, "abc", 39, out));
  EXPECT_FALSE(text::renderTrueTypeLine(nullptr, "abc", 39, out));
}

// Bebas Neue has no U+1EC7 (e with circumflex and dot below); the fallback face draws it at 92 %.
TEST(TrueTypeLine, DrawsCharactersTheFaceLacksFromTheFallback) {
  const text::FontHandle bebas = text::openFont(text::embeddedFonts()[kBebasNeue]);
  const text::FontHandle vietnam = text::openFont(text::embeddedFonts()[kBeVietnamPro]);
  // A glyph index of 0 means the face has no glyph for that code point.
  ASSERT_EQ(stbtt_FindGlyphIndex(&bebas->info, 0x1EC7), 0);
  ASSERT_NE(stbtt_FindGlyphIndex(&vietnam->info, 0x1EC7), 0);

  TextBitmap fromFallback, missingGlyph, direct;
  text::renderTrueTypeLine(bebas, "\xe1\xbb\x87", 100, fromFallback);
  text::renderTrueTypeLine(bebas, "\xee\x80\x80", 100, missingGlyph);  // U+E000: in neither face
  text::renderTrueTypeLine(vietnam, "\xe1\xbb\x87", 100, direct);
  const Ink ink = InkOf(fromFallback);
  ASSERT_FALSE(ink.Empty());
  // The borrowed glyph must differ from whatever the face draws for a code point that no face has.
  EXPECT_NE(fromFallback.pixels, missingGlyph.pixels);
  // Compares the height of the ink drawn from the fallback inside the chosen face's line with the
  // same character drawn directly in the other face.
  const float ratio = static_cast<float>(ink.Height()) / static_cast<float>(InkOf(direct).Height());
  EXPECT_NEAR(ratio, 0.92f, 0.04f);
  EXPECT_EQ(fromFallback.height, missingGlyph.height);  // the line keeps the chosen face's metrics
}

TEST(TrueTypeLine, KeepsTheChosenFaceForCharactersItHas) {
  const text::FontHandle anton = text::openFont(text::embeddedFonts()[0]);
  ASSERT_NE(stbtt_FindGlyphIndex(&anton->info, 0x1EC7), 0);
  TextBitmap withAccent, plain;
  text::renderTrueTypeLine(anton, "\xe1\xbb\x87", 100, withAccent);
  text::renderTrueTypeLine(text::openFont(text::embeddedFonts()[kBeVietnamPro]), "\xe1\xbb\x87", 100, plain);
  // Different texels show that the chosen face drew its own glyph rather than the other face's.
  EXPECT_NE(withAccent.pixels, plain.pixels);
}

}  // namespace
