/*
 * Checks readFaceName on tables built by NameTable: how it joins family and style, which style
 * words it drops, typographic names 16 and 17 taking over, hidden families, text decoding and
 * damaged tables. The ranking shown puts US English Windows first, then Unicode or another Windows
 * language, then Mac Roman. Among equal records the first wins, and an empty name never replaces
 * one already found.
 */
#include <gtest/gtest.h>

#include "CaseName.h"
#include "FontFixtures.h"
#include "FontNameTable.h"

namespace {

using texttest::CaseName;

using texttest::NameString;
using texttest::NameTable;
using texttest::WindowsName;

constexpr uint16_t kMacPlatform = 1, kUnicodePlatform = 0;

NameString MacName(uint16_t nameId, const std::u16string& text) {
  return {kMacPlatform, 0, 0, nameId, text};
}
// Encoding 3 uses two bytes per unit, like the Windows names.
NameString UnicodeName(uint16_t nameId, const std::u16string& text) {
  return {kUnicodePlatform, 3, 0, nameId, text};
}

// what labels failures and, through CaseName, names each test case.
struct NameCase {
  const char* what;
  std::vector<NameString> names;
  std::string expected;
};

class ReadFaceNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ReadFaceNameTest, ComposesTheDisplayName) {
  EXPECT_EQ(text::readFaceName(NameTable(GetParam().names)), GetParam().expected) << GetParam().what;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Names, ReadFaceNameTest, ::testing::Values(
    NameCase{"style appended", {WindowsName(1, u"Acme"), WindowsName(2, u"Bold Italic")}, "Acme Bold Italic"},
    NameCase{"Regular dropped", {WindowsName(1, u"Acme"), WindowsName(2, u"Regular")}, "Acme"},
    NameCase{"Book dropped", {WindowsName(1, u"Acme"), WindowsName(2, u"Book")}, "Acme"},
    NameCase{"no style", {WindowsName(1, u"Acme")}, "Acme"},
    NameCase{"lower-case regular kept", {WindowsName(1, u"Acme"), WindowsName(2, u"regular")}, "Acme regular"},
    NameCase{"typographic names win",
             {WindowsName(1, u"Acme Light"), WindowsName(2, u"Italic"), WindowsName(16, u"Acme"),
              WindowsName(17, u"Light Italic")}, "Acme Light Italic"},
    NameCase{"typographic family with legacy style",
             {WindowsName(1, u"Acme Cond"), WindowsName(2, u"Bold"), WindowsName(16, u"Acme")}, "Acme Bold"},
    NameCase{"US English beats another Windows language listed first",
             {WindowsName(1, u"Akme", 0x0407), WindowsName(1, u"Acme")}, "Acme"},
    NameCase{"US English beats Unicode platform",
             {UnicodeName(1, u"Uni"), WindowsName(1, u"Win")}, "Win"},
    NameCase{"Unicode platform beats Mac Roman listed first",
             {MacName(1, u"Mac"), UnicodeName(1, u"Uni")}, "Uni"},
    NameCase{"other Windows language beats Mac Roman",
             {MacName(1, u"Mac"), WindowsName(1, u"Fr", 0x040C)}, "Fr"},
    NameCase{"first of equal scores wins",
             {WindowsName(1, u"First"), WindowsName(1, u"Second")}, "First"},
    NameCase{"an empty better name does not replace",
             {MacName(1, u"Mac"), WindowsName(1, u"")}, "Mac"},
    NameCase{"Mac Roman only", {MacName(1, u"Mac"), MacName(2, u"Bold")}, "Mac Bold"},
    NameCase{"Mac Roman high bytes become ?", {MacName(1, u"Caf\u00e9")}, "Caf?"},
    NameCase{"Mac platform with another encoding ignored", {{kMacPlatform, 1, 0, 1, u"Kanji"}}, ""},
    NameCase{"ISO platform ignored", {{2, 0, 0, 1, u"Iso"}}, ""},
    NameCase{"UTF-16 decoded to UTF-8", {WindowsName(1, u"Caf\u00e9 \u1ec7")}, "Caf\xc3\xa9 \xe1\xbb\x87"},
    NameCase{"surrogate halves encoded one by one", {WindowsName(1, u"A\U0001F600")},
             "A\xed\xa0\xbd\xed\xb8\x80"},
    NameCase{"hidden family", {WindowsName(1, u".SystemFont"), WindowsName(2, u"Bold")}, ""},
    NameCase{"hidden typographic family hides the face",
             {WindowsName(1, u"Visible"), WindowsName(16, u".Hidden")}, ""},
    NameCase{"style without family", {WindowsName(2, u"Bold")}, ""},
    NameCase{"other name ids ignored", {WindowsName(4, u"Acme Full"), WindowsName(6, u"AcmePS")}, ""}),
    [](const auto& info) { return CaseName(info, info.param.what); });
// clang-format on

TEST(ReadFaceNameMalformed, RejectsShortOrEmptyTables) {
  // One record and a two-byte string make 6 + 12 + 2 = 20 bytes.
  auto table = NameTable({WindowsName(1, u"A")});
  ASSERT_EQ(text::readFaceName(table), "A");
  // 17 bytes cut the only record short by one byte.
  EXPECT_EQ(text::readFaceName(std::span(table).first(17)), "");
  // A count of zero leaves nothing to read, even though the record bytes remain.
  texttest::PutU16(table, 2, 0);
  EXPECT_EQ(text::readFaceName(table), "");
  EXPECT_EQ(text::readFaceName({}), "");
}

TEST(ReadFaceNameMalformed, SkipsStringsOutsideTheTable) {
  auto table = NameTable({WindowsName(1, u"Outside"), WindowsName(1, u"Inside", 0x0407)});
  // Byte 16 is the first record's string offset; the lower-ranked German record then gives the
  // name.
  texttest::PutU16(table, 6 + 10, 0xFFF0);  // first record's string offset points past the end
  EXPECT_EQ(text::readFaceName(table), "Inside");
}

TEST(ReadFaceNameMalformed, StopsAtRecordsPastTheEnd) {
  auto table = NameTable({WindowsName(1, u"Acme"), WindowsName(2, u"Bold")});
  // The table really holds two records in 46 bytes; reading has to stop at its end and still give
  // "Acme Bold".
  texttest::PutU16(table, 2, 60000);  // claims far more records than the table holds
  EXPECT_EQ(text::readFaceName(table), "Acme Bold");
}

TEST(ReadFaceNameMalformed, OddLengthDropsTheLastByteAndOneByteIsEmpty) {
  auto table = NameTable({WindowsName(1, u"Ab"), WindowsName(1, u"Xy", 0x0407)});
  // Byte 14 is the first record's length; 3 keeps one whole UTF-16 unit, 'A'.
  texttest::PutU16(table, 6 + 8, 3);
  EXPECT_EQ(text::readFaceName(table), "A");
  // A length of 1 leaves an empty name, which does not replace, so the German "Xy" is used.
  texttest::PutU16(table, 6 + 8, 1);
  EXPECT_EQ(text::readFaceName(table), "Xy");
}

}  // namespace
