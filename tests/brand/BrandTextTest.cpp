// The brand text atlas and its row records.
#include "BrandText.h"
#include "FontCatalogue.h"
#include "GLTest.h"

namespace {

class BrandTextTest : public zoltest::GLTest {
 protected:
  void TearDown() override { text.release(); }
  static const text::FontEntry& Pixel() { return text::fontCatalogue()[0]; }
  brand::BrandText text;
  static std::tm Noon() {
    std::tm t{};
    t.tm_hour = 12;
    return t;
  }
  const std::tm noon = Noon();
};

TEST_F(BrandTextTest, RowsDescribeEachRenderedLineAndUnusedRowsStayZero) {
  // Pixel font, rows of 64: six texels a unit, 36 a character plus a unit of margin.
  EXPECT_EQ(text.updateBrandText({"AB", "", "{TIME}"}, Pixel(), noon), 3);
  const auto& r = text.rows();
  const float ab = 6.0f * (6 * 2 + 1);
  EXPECT_FLOAT_EQ(r[0], ab / 2048);
  EXPECT_FLOAT_EQ(r[1], 0.0f);
  EXPECT_FLOAT_EQ(r[2], 64.0f / 1024);
  EXPECT_FLOAT_EQ(r[3], ab / 64);
  EXPECT_FLOAT_EQ(r[4], 1.0f / 2048);  // empty line: one texel, no width
  EXPECT_FLOAT_EQ(r[5], 64.0f / 1024);
  EXPECT_FLOAT_EQ(r[6], 128.0f / 1024);
  EXPECT_FLOAT_EQ(r[7], 0.0f);
  EXPECT_FLOAT_EQ(r[11], 6.0f * (6 * 8 + 1) / 64);  // "12:00:00", eight characters
  for (size_t i = 12; i < r.size(); ++i) EXPECT_EQ(r[i], 0.0f) << i;
  EXPECT_NE(text.texture(), 0u);
}

TEST_F(BrandTextTest, OnlyTheFirstSixteenLinesAreKept) {
  std::vector<std::string> lines;
  for (int i = 0; i < 20; ++i) lines.push_back("L" + std::to_string(i));
  EXPECT_EQ(text.updateBrandText(lines, Pixel(), noon), 16);
  EXPECT_FLOAT_EQ(text.rows()[4 * 15 + 2], 1.0f);  // the last row ends at the bottom of the atlas
  EXPECT_EQ(text.updateBrandText({}, Pixel(), noon), 0);
  for (float v : text.rows()) EXPECT_EQ(v, 0.0f);
}

}  // namespace
