/*
 * Tests the text normalisation behind the pixel font. decodeUtf8 turns bytes into code points
 * without rejecting any input. pixelGlyphIndex maps each code point to one of the kPixelGlyphCount
 * cells, and TransliterationTable and PixelGlyphs supply its data. The decoding cases pin down the
 * lenient rules: stray bytes become code points of their own value, cut-short sequences fall back
 * to shorter forms, and overlong and surrogate forms pass.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "CaseName.h"
#include "PixelGlyphs.h"
#include "Utf8.h"

namespace {

using texttest::CaseName;

using CodePoints = std::vector<uint32_t>;

// One row of the decoding table: a case name, the input bytes, and the code points they must give.
struct DecodeCase {
  const char* what;
  std::string bytes;
  CodePoints expected;
};

// Worked case from the table: a two-byte lead followed by 'A' keeps the lead's low five bits and
// 'A''s low six bits, (3 << 6) | 1 = 0xC1.
class DecodeUtf8Test : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeUtf8Test, Decodes) {
  // The vectors are compared whole, so a wrong count fails as well as a wrong value.
  EXPECT_EQ(text::decodeUtf8(GetParam().bytes), GetParam().expected) << GetParam().what;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Texts, DecodeUtf8Test, ::testing::Values(
    DecodeCase{"empty", "", {}},
    DecodeCase{"ASCII with tab and line feed", "a\tb\n", {'a', '\t', 'b', '\n'}},
    DecodeCase{"two-byte", "caf\xc3\xa9", {'c', 'a', 'f', 0xE9}},
    DecodeCase{"sharp s", "Stra\xc3\x9f" "e", {'S', 't', 'r', 'a', 0xDF, 'e'}},
    DecodeCase{"Polish", "\xc5\x81\xc3\xb3\x64\xc5\xba", {0x141, 0xF3, 'd', 0x17A}},
    DecodeCase{"degree and ordinal", "25\xc2\xb0 25\xc2\xba", {'2', '5', 0xB0, ' ', '2', '5', 0xBA}},
    DecodeCase{"three-byte quotes and dashes", "\xe2\x80\x9c" "a\xe2\x80\x9d\xe2\x80\x93\xe2\x80\x94",
               {0x201C, 'a', 0x201D, 0x2013, 0x2014}},
    DecodeCase{"Vietnamese", "Ti\xe1\xba\xbfng Vi\xe1\xbb\x87t", {'T', 'i', 0x1EBF, 'n', 'g', ' ', 'V', 'i', 0x1EC7, 't'}},
    DecodeCase{"four-byte", "\xf0\x9f\x98\x80!", {0x1F600, '!'}},
    DecodeCase{"lone continuation bytes", "\x80" "a\xbf\xb0", {0x80, 'a', 0xBF, 0xB0}},
    DecodeCase{"Latin-1 byte at the end", "caf\xe9", {'c', 'a', 'f', 0xE9}},
    DecodeCase{"two-byte lead at the end", "a\xc3", {'a', 0xC3}},
    DecodeCase{"three-byte lead with one byte left falls to two-byte form", "\xe1\xbb", {((0xE1 & 0x1F) << 6) | 0x3B}},
    DecodeCase{"four-byte lead with two bytes left falls to three-byte form", "\xf0\x9f\x98",
               {((0xF0 & 0x0F) << 12) | (0x1F << 6) | 0x18}},
    DecodeCase{"continuation bytes not checked", "\xc3" "A", {((0xC3 & 0x1F) << 6) | ('A' & 0x3F)}},
    DecodeCase{"overlong form passes", "\xc0\xaf", {0x2F}},
    DecodeCase{"encoded surrogate passes", "\xed\xa0\x80", {0xD800}},
    DecodeCase{"embedded NUL", std::string("a\0b", 3), {'a', 0, 'b'}}),
    [](const auto& info) { return CaseName(info, info.param.what); });
// clang-format on

std::string PixelText(const std::string& utf8) {
  std::string drawn;
  for (uint32_t cp : text::decodeUtf8(utf8)) {
    // Cell numbers follow ASCII from the space, so cell + 32 is the character the cell draws, as
    // PixelGlyphs['A' - 32] below shows; the degree cell gets its own mark.
    const int cell = text::pixelGlyphIndex(cp);
    drawn += cell == text::kDegreeCell ? '@' : static_cast<char>(cell + 32);  // '@' marks the degree cell
  }
  return drawn;
}

// Input bytes and the string of cell characters they must draw.
struct PixelCase {
  const char* utf8;
  const char* drawn;
};

class PixelGlyphIndexTest : public ::testing::TestWithParam<PixelCase> {};

TEST_P(PixelGlyphIndexTest, DrawsWithTheExpectedCells) {
  // Each expected string holds one character per decoded code point, so different inputs that
  // share a cell, like the two that give '@', read the same.
  EXPECT_EQ(PixelText(GetParam().utf8), GetParam().drawn);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Texts, PixelGlyphIndexTest, ::testing::Values(
    PixelCase{"caf\xc3\xa9", "cafe"},
    PixelCase{"\xc3\x9cn\xc3\xaf" "c\xc3\xb6" "d\xc3\xa9", "Unicode"},
    PixelCase{"Stra\xc3\x9f" "e", "Strase"},
    PixelCase{"\xc5\x81\xc3\xb3" "d\xc5\xba", "?odz"},
    PixelCase{"25\xc2\xb0", "25@"},
    PixelCase{"25\xc2\xba", "25@"},
    PixelCase{"\xe2\x80\x9chi\xe2\x80\x9d \xe2\x80\x98x\xe2\x80\x99", "\"hi\" 'x'"},
    PixelCase{"a\xe2\x80\x93" "b\xe2\x80\x94" "c", "a-b-c"},
    PixelCase{"\xe2\x80\xa2 \xc2\xb7", ". ."},
    PixelCase{"5\xc2\xb5m 5\xce\xbcm", "5um 5um"},
    PixelCase{"a\tb\nc", "a?b?c"},
    PixelCase{"2\xc3\x97" "3 \xe2\x82\xac \xd0\x96 \xe4\xb8\xad", "2?3 ? ? ?"},
    PixelCase{"Ti\xe1\xba\xbfng Vi\xe1\xbb\x87t", "Tieng Viet"},
    PixelCase{"\x80\xb0\xb5\xb7\xba\xbf", "?@u.@?"},
    PixelCase{"caf\xe9", "cafe"},
    PixelCase{"abc XYZ ~{|}", "abc XYZ ~{|}"},
    PixelCase{"\x7f \xc3\x86\xc3\xa6\xc3\x98\xc3\xb8\xc4\x90\xc4\x91", "? AaOoDd"},
    PixelCase{"\xc3\x90\xc3\x97\xc3\x9e\xc3\xb0\xc3\xb7\xc3\xbe\xc4\xa6\xc4\xb1\xc5\x82\xc5\x93", "??????????"},
    PixelCase{"\xc6\xa0\xc6\xb0\xc8\xb3\xe1\xba\xa0\xe1\xbb\xb9", "OuyAy"},
    PixelCase{"", ""}),
    [](const auto& info) { return CaseName(info, info.param.drawn); });
// clang-format on

TEST(PixelGlyphIndex, EveryCodePointMapsToACell) {
  // Tries every code point below 0x20000 and then the largest 32-bit value, which must fall to the
  // question-mark cell.
  for (uint32_t cp = 0; cp < 0x20000; ++cp) {
    const int cell = text::pixelGlyphIndex(cp);
    ASSERT_GE(cell, 0) << cp;
    ASSERT_LT(cell, text::kPixelGlyphCount) << cp;
  }
  EXPECT_EQ(text::pixelGlyphIndex(0xFFFFFFFFu), text::kQuestionMarkCell);
}

TEST(TransliterationTable, IsSortedAndMapsToAsciiLetters) {
  const auto& table = text::TransliterationTable;
  // Sorted, with no two equal neighbours, means the code points are strictly increasing.
  EXPECT_TRUE(std::is_sorted(table.begin(), table.end(),
                             [](const auto& a, const auto& b) { return a.codePoint < b.codePoint; }));
  EXPECT_EQ(std::adjacent_find(table.begin(), table.end(),
                               [](const auto& a, const auto& b) { return a.codePoint == b.codePoint; }),
            table.end());
  // Every entry maps to a single ASCII letter, and the first and last code points bound the table.
  for (const auto& t : table) EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(t.letter))) << t.codePoint;
  EXPECT_EQ(table.front().codePoint, 0xC0);
  EXPECT_EQ(table.back().codePoint, 0x1EF9);
}

TEST(PixelGlyphs, CellsUseFiveColumnsAndDrawTheirCharacters) {
  for (const auto& glyph : text::PixelGlyphs) {
    // Only the low five bits of a row may be set, one per column, matching the five columns the
    // renderer reads from bit 4 down.
    for (uint8_t row : glyph) EXPECT_EQ(row & 0xE0, 0);
  }
  // Cell 0, the space, is blank in all seven rows.
  EXPECT_EQ(text::PixelGlyphs[0], (std::array<uint8_t, 7>{0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(text::PixelGlyphs['A' - 32], (std::array<uint8_t, 7>{0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}));
  EXPECT_EQ(text::PixelGlyphs['y' - 32], (std::array<uint8_t, 7>{0x00, 0x00, 0x11, 0x11, 0x0F, 0x01, 0x0E}));
  EXPECT_EQ(text::PixelGlyphs[text::kDegreeCell], (std::array<uint8_t, 7>{0x0C, 0x12, 0x12, 0x0C, 0, 0, 0}));
  // Lower and upper case letters have separate cells.
  EXPECT_NE(text::PixelGlyphs['a' - 32], text::PixelGlyphs['A' - 32]);
}

}  // namespace
