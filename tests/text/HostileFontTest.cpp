// Font folders with files made to break the catalogue and the renderer: damaged or hostile fonts,
// things that are not files, loops of links, many large fonts, names with control characters.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>

#include "FontCatalogue.h"
#include "FontFixtures.h"
#include "FontFolderScan.h"
#include "FontLimits.h"
#include "LoadedFont.h"
#include "TrueTypeLineRenderer.h"

namespace {

using texttest::Bytes;
using texttest::FaceNamed;
using texttest::PutU16;
using texttest::PutU32;
using texttest::TableRecord;
using texttest::TableStart;
using texttest::TempFolder;

using texttest::HostileFont;

std::vector<HostileFont> HostileFonts() {
  return texttest::HostileFontFiles();
}

TEST(HostileFonts, TheCatalogueBuildsAndEveryListedFontRendersOrIsRefused) {
  TempFolder folder;
  std::map<std::string, bool> expected;
  for (const HostileFont& f : HostileFonts()) {
    folder.Write(f.file, f.bytes);
    // Keyed by full path, in the same form as catalogue entries, with whether each file should be
    // listed.
    expected[folder.Str() + "/" + f.file] = f.listed;
  }
  Bytes collection = texttest::Collection({u"InCollection"});
  // This file is not in expected; that it stays unlisted shows in the total count below.
  PutU32(collection, 12, 0x7FFFFFF0u);  // its only face lies past the end
  folder.Write("offset-past-end.ttc", collection);
  // A named pipe with a font name: opening it for reading waits for a writer, so the test finishes
  // only if the catalogue never waits on it.
  ASSERT_EQ(mkfifo((folder.Str() + "/pipe.ttf").c_str(), 0600), 0);
  // A folder named like a font file; the font inside it is listed.
  std::filesystem::create_directory(folder.Path() / "folder.ttf");
  folder.Write("folder.ttf/inside.ttf", FaceNamed(u"Inside"));
  // A link to a device that yields zero bytes without end.
  std::filesystem::create_symlink("/dev/zero", folder.Path() / "zero.ttf");

  const text::FontCatalogue catalogue = text::buildFontCatalogue({folder.Str()});
  std::map<std::string, const text::FontEntry*> listed;
  // The catalogue also holds entries from other folders, so only paths under the temporary folder
  // are kept.
  for (const auto& entry : catalogue)
    if (entry.path.rfind(folder.Str(), 0) == 0) listed[entry.path] = &entry;
  for (const auto& [path, shouldList] : expected) EXPECT_EQ(listed.count(path), shouldList ? 1u : 0u) << path;
  EXPECT_EQ(listed.count(folder.Str() + "/folder.ttf/inside.ttf"), 1u);
  // Five listed fixture files plus inside.ttf.
  EXPECT_EQ(listed.size(), 6u);

  for (const auto& [path, entry] : listed) {
    SCOPED_TRACE(path);
    const text::FontHandle font = text::openFont(*entry);
    text::TextBitmap line;
    // A line is drawn exactly when the font opened sound; a refused font draws nothing.
    const bool drawn = text::renderTrueTypeLine(font, "AAA", 39, line);
    EXPECT_EQ(drawn, font->ok);
    if (drawn) {
      EXPECT_EQ(line.height, 47);
    }
  }
  // This font is listed from its headers but refused on opening, because its character map lies
  // past the end.
  EXPECT_FALSE(text::openFont(*listed[folder.Str() + "/map-past-end.ttf"])->ok);
  EXPECT_TRUE(text::openFont(*listed[folder.Str() + "/good.ttf"])->ok);
}

// The damaged glyph draws nothing; the line around it is drawn as usual.
TEST(HostileFonts, AGlyphThatFailsItsChecksDrawsNothingAndTheRestOfTheLineDraws) {
  TempFolder folder;
  // The three damaged fonts open sound; only their glyph 1 fails its checks.
  for (const char* file : {"good.ttf", "glyph-past-end.ttf", "own-part.ttf", "contours-past-end.ttf"}) {
    SCOPED_TRACE(file);
    for (const HostileFont& f : HostileFonts())
      if (f.file == file) folder.Write(file, f.bytes);
    text::FontEntry entry;
    entry.name = file;
    entry.path = folder.Str() + "/" + file;
    const text::FontHandle font = text::openFont(entry);
    ASSERT_TRUE(font->ok);
    const bool good = std::string(file) == "good.ttf";
    EXPECT_EQ(font->GlyphDrawable(1), good);
    text::TextBitmap line;
    ASSERT_TRUE(text::renderTrueTypeLine(font, "AAA", 39, line));
    EXPECT_EQ(line.width, 82);  // trunc(4 + 3 advances of 600 units at 39 px per 1000) + 8
    // Any nonzero pixel counts as ink; with the damaged glyph drawing nothing, every pixel stays
    // zero.
    const bool inked = std::any_of(line.pixels.begin(), line.pixels.end(), [](uint8_t v) { return v > 0; });
    EXPECT_EQ(inked, good);
  }
}

TEST(HostileFonts, AFolderWithLinksBackToItselfIsScannedOnce) {
  TempFolder folder;
  folder.Write("a.ttf", FaceNamed(u"Looped"));
  // Each link leads back to the same folder, so following one would reach a.ttf again at the next
  // level.
  for (int i = 0; i < 60; ++i)
    std::filesystem::create_directory_symlink(folder.Path(), folder.Path() / ("loop" + std::to_string(i)));
  const auto start = std::chrono::steady_clock::now();
  const text::FontCatalogue catalogue = text::buildFontCatalogue({folder.Str(), folder.Str() + "/loop7"});
  // The whole catalogue, including the second root that is itself one of the links, must build
  // within a second.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  text::FontCatalogue found;
  text::scanFontFolder(folder.Str(), found, 0);
  // A single entry shows that none of the 60 links yields a.ttf again.
  EXPECT_EQ(found.size(), 1u);
  EXPECT_EQ(catalogue.back().name, "Looped");
}

TEST(HostileFonts, ANameWithControlCharactersIsListedClean) {
  TempFolder folder;
  // Control characters and runs of spaces become single spaces and trailing ones are dropped, so
  // this family with style "Bold\r" becomes "Evil Name [31m Red Bold".
  folder.Write("evil.ttf", FaceNamed(u"Evil\n\tName\x1b[31m  Red\x7f", u"Bold\r"));
  folder.Write("long.ttf", FaceNamed(std::u16string(300, u'W')));
  // A valid surrogate pair, then a lone high surrogate before '!'.
  folder.Write("broken.ttf", FaceNamed(u"Pair \xd83d\xde00 Lone \xd83d!"));
  const text::FontCatalogue catalogue = text::buildFontCatalogue({folder.Str()});
  std::vector<std::string> names;
  // The folder's faces are read from index 9 on, after the catalogue's first nine entries.
  for (size_t i = 9; i < catalogue.size(); ++i) names.push_back(catalogue[i].name);
  // The pair becomes one four-byte UTF-8 character, the lone half becomes U+FFFD, and the 300 W's
  // are cut to kMaxFontNameCodePoints.
  EXPECT_EQ(names, (std::vector<std::string>{"Evil Name [31m Red Bold", "Pair \xf0\x9f\x98\x80 Lone \xef\xbf\xbd!",
                                             std::string(text::kMaxFontNameCodePoints, 'W')}));
}

uint64_t ResidentBytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
  return 0;
}

// Twenty installed fonts of 60 MB chosen one after another: the cache keeps the newest that fit
// in its bound and lets go of the rest.
TEST(HostileFonts, ManyLargeFontsStayWithinTheCacheBound) {
  TempFolder folder;
  const uint64_t before = ResidentBytes();
  uint64_t largest = 0;
  for (int i = 0; i < 20; ++i) {
    const std::string path = folder.Write("large" + std::to_string(i) + ".ttf", FaceNamed(u"Large"));
    // Each file is 60,000,000 bytes, almost all of it a hole.
    std::filesystem::resize_file(path, 60'000'000);  // sparse: the face, then a hole
    text::FontEntry entry;
    entry.name = "Large";
    entry.path = path;
    EXPECT_TRUE(text::openFont(entry)->ok);
    EXPECT_LE(text::fontCacheBytes(), text::kFontCacheBytes);
    largest = std::max(largest, ResidentBytes());
  }
  // At least two of the 60 MB fonts are still held at the end.
  EXPECT_GE(text::fontCacheBytes(), 2u * 60'000'000u);
  // Resident size can end below where it started, so growth is clamped at zero instead of wrapping
  // around.
  const uint64_t growth = largest > before ? largest - before : 0;
  // Resident memory may grow by at most the cache bound plus two maximum-size font files.
  EXPECT_LT(growth, text::kFontCacheBytes + 2 * text::kMaxFontFileBytes);
  std::cout << "resident growth with 20 fonts of 60 MB: " << growth / 1000000 << " MB\n";
}

}  // namespace
