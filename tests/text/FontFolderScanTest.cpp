/*
 * Tests scanFontFolder on temporary folders. They cover which file names count as fonts, how many
 * faces a collection yields, how deep and past how many listed faces the scan goes, the file size
 * bound, and damaged files that are skipped while the rest are listed. Results are sorted by name
 * first, so no test depends on the order in which files are visited.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "FontFixtures.h"
#include "FontFolderScan.h"

namespace {

using texttest::Bytes;
using texttest::Collection;
using texttest::FaceNamed;
using texttest::TempFolder;

text::FontCatalogue Scan(const TempFolder& folder) {
  text::FontCatalogue list;
  // Depth 0 is the given folder itself.
  text::scanFontFolder(folder.Str(), list, 0);
  std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  return list;
}

std::vector<std::string> Names(const text::FontCatalogue& list) {
  std::vector<std::string> names;
  for (const auto& e : list) names.push_back(e.name);
  return names;
}

TEST(ScanFontFolder, ListsEachNamedFaceWithItsFile) {
  TempFolder folder;
  const std::string path = folder.Write("Acme-Bold.ttf", FaceNamed(u"Acme", u"Bold"));
  const auto list = Scan(folder);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, "Acme Bold");
  EXPECT_EQ(list[0].path, path);
  EXPECT_EQ(list[0].faceIndex, 0);
  // A face read from a file has no copy in memory, so data stays null and size 0.
  EXPECT_EQ(list[0].data, nullptr);
  EXPECT_EQ(list[0].size, 0u);
  EXPECT_FALSE(list[0].IsPixelFont());
}

TEST(ScanFontFolder, FileNamesQualifyByExtensionInAnyCase) {
  TempFolder folder;
  const struct {
    const char* file;
    bool listed;
  } cases[] = {{"a.ttf", true}, {"b.TTF", true},   {"c.Otf", true},      {"d.ttc", true},  {"x.ttf", true},
               {".ttf", false}, {"e.woff", false}, {"f.ttf.bak", false}, {"g.txt", false}, {"httf", false}};
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    // The family is "Font " plus the file's first character, so each file has its own expected
    // name; ".ttf" would give "Font .".
    folder.Write(c.file, FaceNamed(std::u16string(u"Font ") + char16_t(c.file[0])));
    if (c.listed) expected.push_back(std::string("Font ") + c.file[0]);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(Scan(folder)), expected);
  // An extension with nothing before the dot does not count, which matches ".ttf" being skipped.
  EXPECT_FALSE(text::HasFontFileExtension(".TTF"));
  EXPECT_TRUE(text::HasFontFileExtension("a.TtC"));
}

TEST(ScanFontFolder, CollectionContributesItsFirstEightFaces) {
  TempFolder folder;
  std::vector<std::u16string> families;
  // There are twelve faces, A to L; only A to H are listed, each with its index in the collection.
  for (char16_t c = u'A'; c < u'A' + 12; ++c) families.push_back(std::u16string(u"Face ") + c);
  const std::string path = folder.Write("family.ttc", Collection(families));
  const auto list = Scan(folder);
  ASSERT_EQ(list.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(list[i].name, std::string("Face ") + char('A' + i));
    EXPECT_EQ(list[i].faceIndex, i);
    EXPECT_EQ(list[i].path, path);
  }
}

TEST(ScanFontFolder, FollowsSubfoldersThreeLevelsDown) {
  TempFolder folder;
  // "one" is one level below the root and "three" three levels; "four" is a fourth level and is
  // not entered.
  folder.Write("one/a.ttf", FaceNamed(u"Level1"));
  folder.Write("one/two/three/b.ttf", FaceNamed(u"Level3"));
  folder.Write("one/two/three/four/c.ttf", FaceNamed(u"Level4"));
  EXPECT_EQ(Names(Scan(folder)), (std::vector<std::string>{"Level1", "Level3"}));
}

TEST(ScanFontFolder, SkipsFilesOverSixtyFourMebibytes) {
  TempFolder folder;
  const Bytes face = FaceNamed(u"Huge");
  const std::string huge = folder.Write("huge.ttf", face);
  // 70,000,000 bytes exceeds 64 MiB (67,108,864). The limit file is exactly 67,108,864 bytes and
  // is listed, so the bound includes it.
  std::filesystem::resize_file(huge, 70'000'000);  // sparse: the header is real, the rest a hole
  const std::string limit = folder.Write("limit.ttf", FaceNamed(u"AtLimit"));
  std::filesystem::resize_file(limit, 64ull << 20);
  EXPECT_EQ(Names(Scan(folder)), std::vector<std::string>{"AtLimit"});
}

TEST(ScanFontFolder, EntersNoNewFolderOnceMoreThanFourThousandFacesAreListed) {
  TempFolder folder;
  folder.Write("a.ttf", FaceNamed(u"Acme"));
  // With 4000 placeholder entries the first scan still adds the face, because 4000 is not more
  // than four thousand; once the list holds 4001, the second scan adds nothing.
  text::FontCatalogue list(4000);
  text::scanFontFolder(folder.Str(), list, 0);
  EXPECT_EQ(list.size(), 4001u);
  text::scanFontFolder(folder.Str(), list, 0);
  EXPECT_EQ(list.size(), 4001u);
  text::FontCatalogue tooDeep;
  // Starting at the maximum depth enters nothing, because the start depth counts toward the limit.
  text::scanFontFolder(folder.Str(), tooDeep, text::kMaxScanDepth);
  EXPECT_TRUE(tooDeep.empty());
}

TEST(ScanFontFolder, MissingFolderAddsNothing) {
  text::FontCatalogue list;
  text::scanFontFolder("/nonexistent/zol/fonts", list, 0);
  EXPECT_TRUE(list.empty());
}

// Damaged headers: each file below must be skipped without stopping the scan of the others.
TEST(ScanFontFolder, SkipsMalformedFilesAndFaces) {
  TempFolder folder;
  folder.Write("good.ttf", FaceNamed(u"Good"));
  Bytes face = FaceNamed(u"Bad");
  auto damaged = [&](const char* name, auto&& change) {
    Bytes copy = face;
    change(copy);
    folder.Write(name, copy);
  };
  // 11 bytes is one short of the 12-byte directory header.
  damaged("short.ttf", [](Bytes& b) { b.resize(11); });
  damaged("no-tables.ttf", [](Bytes& b) { texttest::PutU16(b, 4, 0); });
  // This claims 81 tables, where the face really has nine.
  damaged("too-many-tables.ttf", [](Bytes& b) { texttest::PutU16(b, 4, 81); });
  // 30 bytes keeps the header and the first 16-byte record, but cuts the second record, which
  // starts at byte 28.
  damaged("directory-cut.ttf", [](Bytes& b) { b.resize(30); });
  const size_t name = texttest::TableRecord(face, "name");
  damaged("empty-name.ttf", [&](Bytes& b) { texttest::PutU32(b, name + 12, 0); });
  damaged("name-too-long.ttf", [&](Bytes& b) { texttest::PutU32(b, name + 12, (1u << 20) + 1); });
  damaged("name-past-end.ttf", [&](Bytes& b) { texttest::PutU32(b, name + 8, 0xFFFFFF00u); });
  // With its tag renamed, the face has no name table at all.
  damaged("no-name-tag.ttf", [&](Bytes& b) { std::copy_n("nane", 4, b.begin() + static_cast<ptrdiff_t>(name)); });
  Bytes collection = Collection({u"InCollection", u"Second"});
  // Byte 12 holds the first face's offset.
  texttest::PutU32(collection, 12, 0x7FFFFFF0u);  // first face points past the end, second is fine
  folder.Write("partial.ttc", collection);
  Bytes offsetsCut = Collection({u"Cut"});
  // 14 bytes leave the 12-byte header and only half of the single face's offset.
  offsetsCut.resize(14);
  folder.Write("offsets-cut.ttc", offsetsCut);
  const auto list = Scan(folder);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Good", "Second"}));
  ASSERT_EQ(list.size(), 2u);
  // "Second" is the collection's second face, so its index is 1 even though the first face was
  // skipped.
  EXPECT_EQ(list[1].faceIndex, 1);
}

TEST(ScanFontFolder, LastNameRecordOfTheDirectoryCounts) {
  TempFolder folder;
  const Bytes real = FaceNamed(u"Real");
  Bytes face = real;
  // Byte 12 is the first directory record, the 'OS/2' one. Two records now carry 'name', and the
  // first points at the zeroed 'OS/2' table, so getting "Real" shows the later record is the one
  // read.
  std::copy_n("name", 4, face.begin() + 12);  // the 'OS/2' record now claims to be 'name' too
  folder.Write("two-names.ttf", face);
  EXPECT_EQ(Names(Scan(folder)), std::vector<std::string>{"Real"});
}

}  // namespace
