/*
 * Tests TextAtlas, a single-channel GL texture split into equal horizontal bands, one per row.
 * setRow draws a line into a band and returns the line's width in texels. setRow keeps a key of
 * font and text per band and uploads nothing when the key repeats. ensure with new dimensions and
 * release both forget every key. The fixture reads the texture back and can write marker values
 * into bands behind the atlas's back; a marker that survives setRow proves nothing was uploaded.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>

#include "AllocationCounter.h"
#include "EmbeddedFonts.h"
#include "FontCatalogue.h"
#include "GLTest.h"
#include "PixelLineRenderer.h"
#include "TextAtlas.h"

namespace {

using Band = std::vector<uint8_t>;

class TextAtlasTest : public zoltest::GLTest {
 protected:
  // Each test releases its texture so none is left behind for the next.
  void TearDown() override { atlas.release(); }

  // The whole texture as bytes, read back without disturbing the caller's state.
  Band ReadTexture() const {
    // Bands are stacked from the top, each width * rowHeight bytes, with one byte per texel.
    Band texels(static_cast<size_t>(atlas.width) * atlas.rowHeight * atlas.rows);
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, atlas.texture);
    // Pack alignment 1 keeps rows of one-byte texels unpadded, so the buffer size above is exact.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, previous);
    return texels;
  }

  Band ReadRow(int row) const {
    const Band all = ReadTexture();
    // Band row starts bandSize * row bytes into the full readback.
    const size_t bandSize = static_cast<size_t>(atlas.width) * atlas.rowHeight;
    return Band(all.begin() + static_cast<ptrdiff_t>(bandSize * row),
                all.begin() + static_cast<ptrdiff_t>(bandSize * (row + 1)));
  }

  // Writes a recognisable value over a band behind the atlas's back: a later setRow that uploads
  // anything into that band erases it.
  void MarkRow(int row, uint8_t value) const {
    // Fills a band-sized buffer with one value and uploads it at the band's texel rows.
    const Band marker(static_cast<size_t>(atlas.width) * atlas.rowHeight, value);
    glBindTexture(GL_TEXTURE_2D, atlas.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, row * atlas.rowHeight, atlas.width, atlas.rowHeight, GL_RED, GL_UNSIGNED_BYTE,
                    marker.data());
    glBindTexture(GL_TEXTURE_2D, 0);
  }

  static bool AllEqual(const Band& band, uint8_t value) {
    return std::all_of(band.begin(), band.end(), [&](uint8_t v) { return v == value; });
  }

  // Catalogue entry 0 draws exactly what renderPixelLine draws, as the band-contents test checks.
  static const text::FontEntry& Pixel() { return text::fontCatalogue()[0]; }
  static const text::FontEntry& Anton() { return text::embeddedFonts()[0]; }
  static const text::FontEntry& Oswald() { return text::embeddedFonts()[1]; }

  text::TextAtlas atlas;
};

TEST_F(TextAtlasTest, EnsureCreatesAnEmptySingleChannelTextureAndRestoresState) {
  GLuint other = 0;
  glGenTextures(1, &other);
  glBindTexture(GL_TEXTURE_2D, other);
  // A different binding and an unpack alignment other than the default let the checks after setRow
  // tell whether the atlas restored them.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
  atlas.ensure(256, 48, 4);
  atlas.setRow(1, Pixel(), "Hi");
  GLint binding = 0, alignment = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding);
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  EXPECT_EQ(static_cast<GLuint>(binding), other);
  EXPECT_EQ(alignment, 8);
  // Resets to the GL default of 4 so that later uploads in this test behave normally.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

  ASSERT_NE(atlas.texture, 0u);
  glBindTexture(GL_TEXTURE_2D, atlas.texture);
  GLint width = 0, height = 0, format = 0, minFilter = 0, wrapT = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDeleteTextures(1, &other);
  EXPECT_EQ(width, 256);
  // Four bands of 48 texel rows each.
  EXPECT_EQ(height, 48 * 4);
  EXPECT_EQ(format, GL_R8);
  EXPECT_EQ(minFilter, GL_LINEAR);
  EXPECT_EQ(wrapT, GL_CLAMP_TO_EDGE);
  // Band 0 was never set and reads as zero, so the new texture starts cleared; band 1 holds "Hi".
  EXPECT_TRUE(AllEqual(ReadRow(0), 0));
  EXPECT_FALSE(AllEqual(ReadRow(1), 0));
}

TEST_F(TextAtlasTest, PixelFontRowHoldsTheLineAtTheTopLeftOfItsBand) {
  atlas.ensure(1024, 48, 24);
  // 52 is the width of "AB" at scale 4, the same as renderPixelLine's bitmap.
  EXPECT_EQ(atlas.setRow(5, Pixel(), "AB"), 52.0f);
  text::TextBitmap expected;
  text::renderPixelLine("AB", 48, expected);
  const Band band = ReadRow(5);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 1024; ++x) {
      // Everything right of and below the rendered line must be zero, so setRow clears the rest of
      // the band.
      const uint8_t want = (x < expected.width && y < expected.height) ? expected.At(x, y) : 0;
      ASSERT_EQ(band[static_cast<size_t>(y) * 1024 + x], want) << x << "," << y;
    }
  }
  EXPECT_TRUE(AllEqual(ReadRow(4), 0));
  EXPECT_TRUE(AllEqual(ReadRow(6), 0));
  // A 16-texel band uses scale 1, which gives 1 + 2 * 6 = 13.
  atlas.ensure(1024, 16, 4);
  EXPECT_EQ(atlas.setRow(0, Pixel(), "AB"), 13.0f);
}

TEST_F(TextAtlasTest, SameFontAndTextUploadsNothingAndAChangedFontRenders) {
  atlas.ensure(512, 48, 4);
  const float width = atlas.setRow(2, Anton(), "Label 12");
  EXPECT_GT(width, 40.0f);
  // The marker survives only if the repeated call uploads nothing and still returns the stored
  // width.
  MarkRow(2, 77);
  EXPECT_EQ(atlas.setRow(2, Anton(), "Label 12"), width);
  EXPECT_TRUE(AllEqual(ReadRow(2), 77));

  const float oswald = atlas.setRow(2, Oswald(), "Label 12");
  const Band band = ReadRow(2);
  EXPECT_FALSE(AllEqual(band, 77));
  // Zero texels remain around the glyphs, so the band was redrawn rather than left as the marker.
  EXPECT_NE(std::count(band.begin(), band.end(), 0), 0);
  EXPECT_NE(oswald, width);
  // The key is the font name and the text joined by a separator byte, so a change to either one
  // forces a redraw.
  EXPECT_EQ(atlas.rowKey[2], std::string("Oswald (Zol)\x1FLabel 12"));

  MarkRow(2, 77);
  // Same font but different text gives a different key, so the band is drawn again.
  atlas.setRow(2, Oswald(), "Label 13");
  EXPECT_FALSE(AllEqual(ReadRow(2), 77));
}

TEST_F(TextAtlasTest, EmptyTextAndUnopenableFontsClearTheBand) {
  atlas.ensure(512, 48, 4);
  atlas.setRow(1, Anton(), "Busy");
  // Empty text returns 0 and zeroes the band instead of leaving the old line.
  EXPECT_EQ(atlas.setRow(1, Anton(), ""), 0.0f);
  EXPECT_TRUE(AllEqual(ReadRow(1), 0));

  text::FontEntry gone;
  gone.name = "Gone";
  gone.path = "/nonexistent/gone.ttf";
  // Fills the band again so that the clearing by the unopenable font can be seen.
  atlas.setRow(1, Anton(), "Busy");
  EXPECT_EQ(atlas.setRow(1, gone, "Busy"), 0.0f);
  EXPECT_TRUE(AllEqual(ReadRow(1), 0));
  // After the failure the key matches, so the next identical call skips both drawing and clearing.
  MarkRow(1, 9);
  EXPECT_EQ(atlas.setRow(1, gone, "Busy"), 0.0f);  // the failed key is remembered too
  EXPECT_TRUE(AllEqual(ReadRow(1), 9));
}

// Bebas Neue has no U+1EC7; the row still shows it, drawn from the fallback face.
TEST_F(TextAtlasTest, CharactersMissingFromTheFaceComeFromTheFallback) {
  atlas.ensure(256, 48, 2);
  const text::FontEntry& bebas = text::embeddedFonts()[2];
  EXPECT_GT(atlas.setRow(0, bebas, "\xe1\xbb\x87"), 0.0f);
  // A space has a width above zero but no ink, while the missing character is drawn from the
  // fallback and leaves ink.
  EXPECT_GT(atlas.setRow(1, bebas, " "), 0.0f);
  EXPECT_FALSE(AllEqual(ReadRow(0), 0));
  EXPECT_TRUE(AllEqual(ReadRow(1), 0));
}

TEST_F(TextAtlasTest, LineWiderThanTheAtlasIsShrunkToExactlyItsWidth) {
  atlas.ensure(128, 48, 2);
  // Lines wider than 128 come back as exactly 128, the atlas width.
  EXPECT_EQ(atlas.setRow(0, Anton(), "A very long label that cannot fit"), 128.0f);
  EXPECT_EQ(atlas.setRow(1, Pixel(), "ABCDEFGHIJKLMNOP"), 128.0f);
  const Band band = ReadRow(1);
  // 16 pixel-font cells are 388 texels wide: shrunk to a third, the glyphs sit in the middle of the
  // 40-texel line, around texel row 20.
  auto rowInk = [&](int y) {
    // Counts the inked texels in texel row y of the band.
    return std::count_if(band.begin() + y * 128, band.begin() + (y + 1) * 128, [](uint8_t v) { return v > 0; });
  };
  EXPECT_EQ(rowInk(5), 0);
  EXPECT_GT(rowInk(20), 0);
  EXPECT_EQ(rowInk(35), 0);
  long covered = 0;
  for (int x = 120; x < 128; ++x) {
    for (int y = 0; y < 48; ++y) covered += band[static_cast<size_t>(y) * 128 + x];
  }
  EXPECT_GT(covered, 0);  // the line reaches the right edge
}

TEST_F(TextAtlasTest, RowsOutsideTheAtlasReturnZeroAndUploadNothing) {
  atlas.ensure(64, 16, 3);
  // Marks every band so that any upload from an out-of-range call would show.
  for (int row = 0; row < 3; ++row) MarkRow(row, 5);
  EXPECT_EQ(atlas.setRow(-1, Pixel(), "X"), 0.0f);
  EXPECT_EQ(atlas.setRow(3, Pixel(), "X"), 0.0f);
  EXPECT_TRUE(AllEqual(ReadTexture(), 5));
}

TEST_F(TextAtlasTest, NewDimensionsAndReleaseForgetAllRows) {
  atlas.ensure(256, 48, 4);
  const float width = atlas.setRow(0, Pixel(), "AB");
  MarkRow(0, 3);
  // Same width, row height and row count: ensure keeps the texture and the keys, so the repeated
  // setRow uploads nothing.
  atlas.ensure(256, 48, 4);
  EXPECT_EQ(atlas.setRow(0, Pixel(), "AB"), width);
  EXPECT_TRUE(AllEqual(ReadRow(0), 3));  // same dimensions: nothing changed

  // A new row count rebuilds the atlas: every key is empty again and the next setRow draws.
  atlas.ensure(256, 48, 5);
  EXPECT_EQ(atlas.rowKey, std::vector<std::string>(5));
  EXPECT_EQ(atlas.setRow(0, Pixel(), "AB"), width);
  EXPECT_FALSE(AllEqual(ReadRow(0), 0));

  atlas.release();
  EXPECT_EQ(atlas.texture, 0u);
  EXPECT_TRUE(atlas.rowKey.empty());
  // Without a texture, setRow returns 0.
  EXPECT_EQ(atlas.setRow(0, Pixel(), "AB"), 0.0f);
  atlas.ensure(256, 48, 5);
  ASSERT_NE(atlas.texture, 0u);
  // A texture created again after release starts cleared.
  EXPECT_TRUE(AllEqual(ReadRow(0), 0));
  EXPECT_EQ(atlas.setRow(0, Pixel(), "AB"), width);
}

// A text of a megabyte costs no more than a row: only its first 256 code points are drawn, and
// no buffer on the way is larger than the atlas itself.
TEST_F(TextAtlasTest, AMegabyteOfTextCostsNoMoreThanARow) {
  atlas.ensure(1024, 48, 24);
  // 2^20 characters against kMaxRowCodePoints of them: if only the first kMaxRowCodePoints are
  // drawn, both texts leave identical bands.
  const std::string huge(1 << 20, 'W');
  const std::string kept(text::TextAtlas::kMaxRowCodePoints, 'W');
  for (const text::FontEntry* entry : {&text::fontCatalogue()[0], &text::fontCatalogue()[1]}) {
    SCOPED_TRACE(entry->name);
    // Tracks the largest single allocation made from this point on.
    facetest::ResetLargestAllocation();
    const auto start = std::chrono::steady_clock::now();
    // Either font draws the kept W glyphs wider than 1024 texels, so the line is fitted to exactly
    // the atlas width.
    EXPECT_EQ(atlas.setRow(0, *entry, huge), 1024.0f);
    std::cout << entry->name << ": "
              << std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count()
              << " ms, largest allocation " << facetest::LargestAllocation() << " bytes\n";
    // No allocation may reach the size of the whole texture, 1024 * 48 * 24 = 1179648 bytes.
    EXPECT_LT(facetest::LargestAllocation(), size_t{1024} * 48 * 24);
    const Band drawn = ReadRow(0);
    EXPECT_EQ(atlas.setRow(1, *entry, kept), 1024.0f);
    EXPECT_EQ(ReadRow(1), drawn);
  }
}

}  // namespace
