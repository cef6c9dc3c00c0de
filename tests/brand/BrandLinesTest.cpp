// Brand text lines: splitting a text into lines, the time and date tokens, the font choice.
#include <gtest/gtest.h>

#include "BrandText.h"

namespace {

using Lines = std::vector<std::string>;

// '\n', '|', '\r' and the pair "\r\n" each end one line, while "\n\r" counts as two; with n breaks
// there are n+1 lines, so empty text is one empty line.
TEST(SplitBrandLines, BreaksAtLineFeedBarAndCarriageReturn) {
  struct Case {
    std::string text;
    Lines lines;
  };
  const Case cases[] = {
      {"", {""}},           {"A|B", {"A", "B"}}, {"A\r\nB\rC\n", {"A", "B", "C", ""}}, {"A\n\rB", {"A", "", "B"}},
      {"||", {"", "", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(brand::splitBrandLines(c.text), c.lines) << c.text;
}

TEST(ReplaceBrandTokens, FillsInLocalTimeAndDate) {
  std::tm t{};
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 3;
  t.tm_mday = 7;
  t.tm_mon = 0;
  // tm_year counts from 1900 and tm_mon from 0, so this is 7 January 2024, giving {TIME} as
  // HH:MM:SS and {DATE} as DD/MM/YYYY.
  t.tm_year = 124;
  struct Case {
    std::string line, filled;
  };
  const Case cases[] = {
      {"Live {TIME}", "Live 09:05:03"},
      {"{DATE}{DATE}", "07/01/202407/01/2024"},
      {"{TIME} {DATE} {TIME}", "09:05:03 07/01/2024 09:05:03"},
      {"{time} {TIME", "{time} {TIME"},  // case matters, tokens are whole
      {"{{TIME}}", "{09:05:03}"},
  };
  for (const Case& c : cases) EXPECT_EQ(brand::replaceBrandTokens(c.line, t), c.filled) << c.line;
  // A zeroed tm is not normalised, so the day shows as 00 and the year as 1900.
  EXPECT_EQ(brand::replaceBrandTokens("{TIME} {DATE}", std::tm{}), "00:00:00 00/01/1900");
}

TEST(BrandFont, IndicesAreClampedToTheCatalogue) {
  text::FontCatalogue catalogue(3);
  catalogue[0].name = "Built-in Pixel";
  catalogue[1].name = "Anton";
  catalogue[2].name = "Oswald";
  // Indices are clamped to 0..size-1: -3 gives entry 0 and 99 gives entry 2.
  EXPECT_EQ(brand::brandFont(catalogue, -3).name, "Built-in Pixel");
  EXPECT_EQ(brand::brandFont(catalogue, 0).name, "Built-in Pixel");
  EXPECT_EQ(brand::brandFont(catalogue, 1).name, "Anton");
  EXPECT_EQ(brand::brandFont(catalogue, 99).name, "Oswald");
}

}  // namespace
