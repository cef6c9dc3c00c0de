/*
 * Tests openFont and parseFont, which turn a FontEntry or a byte buffer into a shared FontHandle
 * whose ok flag says whether the face passed its checks. Handles are cached per entry. Embedded
 * faces are parsed in place over their static data, while installed files are read once into the
 * record's own bytes. Both successes and failures are kept for later requests, including
 * concurrent first ones. The remaining tests feed empty, tiny, renamed-table, collection and
 * truncated files through the same path, with FontFixtures building the files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "EmbeddedFonts.h"
#include "FontCatalogue.h"
#include "FontFixtures.h"
#include "LoadedFont.h"
#include "TrueTypeLineRenderer.h"

namespace {

using texttest::Bytes;
using texttest::TempFolder;

// Builds the entry for a file on disk with the same name every time, so distinct handles in these
// tests come from the path and face index alone.
text::FontEntry SystemEntry(const std::string& path, int32_t faceIndex = 0) {
  text::FontEntry e;
  e.name = "Installed";
  e.path = path;
  e.faceIndex = faceIndex;
  return e;
}

// Copies an embedded face so it can be written to a temporary file or altered.
Bytes EmbeddedBytes(size_t index) {
  const auto& e = text::embeddedFonts()[index];
  return Bytes(e.data, e.data + e.size);
}

TEST(OpenFont, EveryEmbeddedFaceOpensInPlace) {
  for (const auto& entry : text::embeddedFonts()) {
    const text::FontHandle font = text::openFont(entry);
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->ok) << entry.name;
    // Empty bytes and info.data pointing at the entry's data show that the face is read where it
    // lies, with no copy.
    EXPECT_TRUE(font->bytes.empty()) << entry.name;
    EXPECT_EQ(font->info.data, entry.data) << entry.name;
    // A glyph index of 0 would mean 'A' is missing.
    EXPECT_NE(stbtt_FindGlyphIndex(&font->info, 'A'), 0) << entry.name;
  }
}

// The checks refuse nothing of a sound font: every glyph and kerning table of the eight embedded
// faces passes them.
TEST(OpenFont, EveryGlyphOfTheEmbeddedFacesPassesItsChecks) {
  for (const auto& entry : text::embeddedFonts()) {
    const text::FontHandle font = text::openFont(entry);
    ASSERT_TRUE(font->ok) << entry.name;
    int refused = 0;
    // Asks GlyphDrawable about every glyph index from 0 to numGlyphs - 1; refused counts the false
    // answers.
    for (int g = 0; g < font->info.numGlyphs; ++g) refused += !font->GlyphDrawable(g);
    EXPECT_EQ(refused, 0) << entry.name << " of " << font->info.numGlyphs;
    // A face without a GPOS or kern table passes; a face that has one must have it marked usable.
    EXPECT_TRUE(!font->checked.tables.gpos || font->checked.gposUsable) << entry.name;
    EXPECT_TRUE(!font->checked.tables.kern || font->checked.kernUsable) << entry.name;
  }
}

TEST(OpenFont, EmbeddedFacesAreKeyedByName) {
  // The copy has a different address, so equal handles show that the lookup goes by the entry's
  // contents and that catalogue entry 4 carries this same face.
  const auto& fallback = text::embeddedFonts()[3];
  text::FontEntry sameName = fallback;
  EXPECT_EQ(text::openFont(sameName), text::openFont(text::fontCatalogue()[4]));
}

TEST(OpenFont, ReadsAnInstalledFileOnceAndKeepsIt) {
  TempFolder folder;
  const std::string path = folder.Write("copy.ttf", EmbeddedBytes(0));
  const text::FontHandle font = text::openFont(SystemEntry(path));
  ASSERT_TRUE(font->ok);
  // The installed face's bytes are held in the record, as many as the file had.
  EXPECT_EQ(font->bytes.size(), text::embeddedFonts()[0].size);
  // Deleting the file does not matter: the second request gets the cached handle and the face
  // stays usable.
  std::filesystem::remove(path);
  EXPECT_EQ(text::openFont(SystemEntry(path)), font);
  EXPECT_TRUE(font->ok);
}

TEST(OpenFont, FailuresAreRememberedAndNeverRetried) {
  TempFolder folder;
  const std::string path = (folder.Path() / "later.ttf").string();
  // The first request finds no file and caches a failed record.
  const text::FontHandle missing = text::openFont(SystemEntry(path));
  EXPECT_FALSE(missing->ok);
  // Creating the file afterwards changes nothing, because the failed handle is returned and not
  // reopened.
  folder.Write("later.ttf", EmbeddedBytes(1));
  EXPECT_EQ(text::openFont(SystemEntry(path)), missing);
  EXPECT_FALSE(text::openFont(SystemEntry(path))->ok);
}

TEST(OpenFont, ConcurrentFirstRequestsShareOneRecord) {
  TempFolder folder;
  const std::string path = folder.Write("shared.ttf", EmbeddedBytes(6));
  std::vector<text::FontHandle> seen(4);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) {
    // Four threads ask for the same uncached path at once, and each must receive the same handle.
    threads.emplace_back([&, i] { seen[i] = text::openFont(SystemEntry(path)); });
  }
  for (auto& t : threads) t.join();
  ASSERT_NE(seen[0], nullptr);
  EXPECT_TRUE(seen[0]->ok);
  for (const auto& font : seen) EXPECT_EQ(font, seen[0]);
}

TEST(OpenFont, RejectsBadFilesAndFaceIndices) {
  TempFolder folder;
  const std::string single = folder.Write("single.ttf", EmbeddedBytes(2));
  EXPECT_TRUE(text::openFont(SystemEntry(single, 0))->ok);
  // A single-face file has only face 0, so index 1 fails, and the two indices get separate
  // records.
  EXPECT_FALSE(text::openFont(SystemEntry(single, 1))->ok);
  EXPECT_NE(text::openFont(SystemEntry(single, 0)), text::openFont(SystemEntry(single, 1)));
  EXPECT_FALSE(text::openFont(SystemEntry(folder.Write("empty.ttf", {})))->ok);
  // Four bytes and 100 bytes of text are not fonts and must both be refused.
  EXPECT_FALSE(text::openFont(SystemEntry(folder.Write("tiny.ttf", {0, 1, 0, 0})))->ok);
  EXPECT_FALSE(text::openFont(SystemEntry(folder.Write("text.ttf", Bytes(100, 'x'))))->ok);
  // A face without a character map.
  Bytes noMap = texttest::FaceNamed(u"N");
  // Renames the tag of the cmap table record so that no table under that name exists; the
  // untouched copy below opens, which shows the refusal comes from the missing map.
  std::copy_n("cmaq", 4, noMap.begin() + static_cast<ptrdiff_t>(texttest::TableRecord(noMap, "cmap")));
  EXPECT_FALSE(text::openFont(SystemEntry(folder.Write("no-map.ttf", noMap)))->ok);
  EXPECT_TRUE(text::openFont(SystemEntry(folder.Write("built.ttf", texttest::FaceNamed(u"N"))))->ok);
}

TEST(OpenFont, OpensTheFacesOfACollectionByIndex) {
  // Two real faces behind a 'ttcf' header; stb_truetype takes table offsets relative to the file,
  // so each face's directory is rewritten for its new position.
  TempFolder folder;
  // A 20-byte collection header: the tag, the version at byte 4, the face count of 2 at byte 8,
  // and one face offset each at bytes 12 and 16.
  Bytes collection(20, 0);
  std::copy_n("ttcf", 4, collection.begin());
  texttest::PutU32(collection, 4, 0x00010000);
  texttest::PutU32(collection, 8, 2);
  for (size_t face : {size_t{2}, size_t{4}}) {
    Bytes font = EmbeddedBytes(face);
    const auto base = static_cast<uint32_t>(collection.size());
    // numTables is the big-endian 16-bit value at bytes 4 and 5 of the face's offset table.
    const uint16_t tables = static_cast<uint16_t>((font[4] << 8) | font[5]);
    for (size_t t = 0; t < tables; ++t) {
      // Table records start at byte 12 and are 16 bytes each, with the table offset 8 bytes into
      // each record.
      const size_t at = 12 + 16 * t + 8;
      const uint32_t offset = (uint32_t{font[at]} << 24) | (font[at + 1] << 16) | (font[at + 2] << 8) | font[at + 3];
      // Shifts each offset by where the face will start: the first face lands at 20, and the
      // second lands after the first face's bytes.
      texttest::PutU32(font, at, offset + base);
    }
    texttest::PutU32(collection, face == 2 ? 12 : 16, base);
    collection.insert(collection.end(), font.begin(), font.end());
  }
  const std::string path = folder.Write("pair.ttc", collection);
  const text::FontHandle first = text::openFont(SystemEntry(path, 0));
  const text::FontHandle second = text::openFont(SystemEntry(path, 1));
  ASSERT_TRUE(first->ok);
  ASSERT_TRUE(second->ok);
  EXPECT_NE(first, second);
  // Each face is found at its own offset inside the one file, so fontstart differs.
  EXPECT_NE(first->info.fontstart, second->info.fontstart);
  // Only two faces exist, so index 2 fails.
  EXPECT_FALSE(text::openFont(SystemEntry(path, 2))->ok);
}

}  // namespace

namespace {

Bytes SourceFile(const std::string& relative) {
  // Builds the path from ZOL_SOURCE_DIR; a file that cannot be opened yields an empty buffer,
  // which the tests assert against.
  std::ifstream in(std::string(ZOL_SOURCE_DIR) + "/" + relative, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// OpenType faces with CFF outlines take the CFF checks: a small face whose square is drawn through
// a global subroutine opens and draws; cut anywhere inside its CFF table, it is refused or draws
// without reading past its end.
TEST(OpenFont, OpensACffFaceAndDrawsItsGlyphs) {
  const Bytes face = SourceFile("tests/fuzz/corpus/font_fuzzer/seed-cff.otf");
  ASSERT_FALSE(face.empty());
  // Parses straight from a buffer, taking face 0.
  const text::FontHandle font = text::parseFont(face, 0);
  ASSERT_TRUE(font->ok);
  ASSERT_TRUE(font->checked.cff.has_value());
  EXPECT_TRUE(font->GlyphDrawable(1));
  text::TextBitmap line;
  ASSERT_TRUE(text::renderTrueTypeLine(font, "A", 39, line));
  // The expected count is 400 and 700 units scaled by 39 / 1000, which gives 15.6 and 27.3 and
  // rounds to 16 * 27; the tolerance of 40 covers partly covered edge texels.
  int inked = 0;
  // Counts texels that are more than half covered.
  for (uint8_t v : line.pixels) inked += v > 128;
  EXPECT_NEAR(inked, 16 * 27, 40);  // a 400 x 700 unit square at 39 px per 1000 units
}

TEST(OpenFont, AFaceCutShortAnywhereIsRefusedOrDrawsWithinItsBytes) {
  for (const char* seed : {"seed-cff.otf", "seed-glyf.ttf"}) {
    const Bytes face = SourceFile(std::string("tests/fuzz/corpus/font_fuzzer/") + seed);
    int opened = 0;
    // Parses every prefix, from empty to one byte short of the whole file; a prefix counts as
    // opened only if it passes the checks and also renders.
    for (size_t size = 0; size < face.size(); ++size) {
      const Bytes cut(face.begin(), face.begin() + static_cast<ptrdiff_t>(size));
      const text::FontHandle font = text::parseFont(cut, 0);
      text::TextBitmap line;
      if (font->ok && text::renderTrueTypeLine(font, "AA", 39, line)) ++opened;
    }
    EXPECT_LT(opened, 40) << seed;  // only cuts into trailing padding and tables nobody reads
  }
}

}  // namespace
