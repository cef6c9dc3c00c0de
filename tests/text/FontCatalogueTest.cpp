/*
 * Tests the font catalogue. Fixed entries come first: the pixel font, then eight embedded faces.
 * After them come installed faces gathered from the given roots, sorted by byte value, with each
 * name kept once and the total capped at kMaxCatalogueEntries. Each scanning test builds font
 * files in temporary folders and compares only the names after the fixed entries. The root tests
 * set and clear environment variables to choose between Windows and Linux folder layouts.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "EmbeddedFonts.h"
#include "FontCatalogue.h"
#include "FontFixtures.h"
#include "FontRoots.h"

namespace {

using texttest::Collection;
using texttest::FaceNamed;
using texttest::ScopedEnv;
using texttest::TempFolder;

// One pixel font plus eight embedded faces. SystemNames and the cap arithmetic in the tests below
// both depend on this count.
constexpr size_t kFixedEntries = 9;

std::vector<std::string> SystemNames(const text::FontCatalogue& catalogue) {
  std::vector<std::string> names;
  // Skips the fixed entries, so comparisons see only faces found on disk.
  for (size_t i = kFixedEntries; i < catalogue.size(); ++i) names.push_back(catalogue[i].name);
  return names;
}

TEST(BuildFontCatalogue, StartsWithThePixelFontAndTheEmbeddedFaces) {
  // With no roots nothing is scanned, so exactly the fixed entries remain.
  const auto catalogue = text::buildFontCatalogue({});
  ASSERT_EQ(catalogue.size(), kFixedEntries);
  EXPECT_EQ(catalogue[0].name, "Built-in Pixel");
  EXPECT_TRUE(catalogue[0].IsPixelFont());
  const char* names[] = {
      "Anton (Zol)",         "Oswald (Zol)",          "Bebas Neue (Zol)", "Be Vietnam Pro Black (Zol)",
      "Archivo Black (Zol)", "Share Tech Mono (Zol)", "VT323 (Zol)",      "Press Start 2P (Zol)"};
  for (size_t i = 1; i < kFixedEntries; ++i) {
    EXPECT_EQ(catalogue[i].name, names[i - 1]);
    // Embedded entries carry the embedded font data itself and no file path.
    EXPECT_EQ(catalogue[i].data, text::embeddedFonts()[i - 1].data);
    EXPECT_GT(catalogue[i].size, 10000u);
    EXPECT_TRUE(catalogue[i].path.empty());
    EXPECT_FALSE(catalogue[i].IsPixelFont());
  }
}

TEST(BuildFontCatalogue, SortsInstalledFacesInByteOrderAndKeepsOneOfEachName) {
  TempFolder system, user;
  system.Write("a.ttf", FaceNamed(u"beta"));
  system.Write("b.ttf", FaceNamed(u"Beta"));
  system.Write("c.ttf", FaceNamed(u"Betamax"));
  system.Write("d.ttf", FaceNamed(u"Zulu", u"Bold"));
  system.Write("e.ttf", FaceNamed(u"\u00c9cole"));
  user.Write("copy-of-b.ttf", FaceNamed(u"Beta"));
  user.Write("z.ttf", FaceNamed(u"Zulu", u"Book"));
  // In byte order, 'B' (0x42) sorts before 'Z' and before lowercase 'b', and 'É' begins with byte
  // 0xC3, so it comes last. The user copy of Beta is dropped as a duplicate. Lowercase "beta"
  // stays because the names differ in case. The expected list names the Book face plain "Zulu"
  // beside "Zulu Bold".
  const auto catalogue = text::buildFontCatalogue({system.Str(), user.Str()});
  EXPECT_EQ(SystemNames(catalogue), (std::vector<std::string>{"Beta", "Betamax", "Zulu", "Zulu Bold", "beta",
                                                              "\xc3\x89"
                                                              "cole"}));
}

TEST(BuildFontCatalogue, StopsAtSevenHundredEntries) {
  TempFolder folder;
  std::vector<std::string> all;
  // 90 files of 8 faces give 720 names, F1000 to F1719. All have four digits, so string order
  // matches numeric order.
  for (int file = 0; file < 90; ++file) {  // 720 distinct names, 8 per collection
    std::vector<std::u16string> families;
    for (int face = 0; face < 8; ++face) {
      const std::string name = "F" + std::to_string(1000 + file * 8 + face);
      all.push_back(name);
      families.emplace_back(name.begin(), name.end());
    }
    folder.Write("c" + std::to_string(file) + ".ttc", Collection(families));
  }
  const auto catalogue = text::buildFontCatalogue({folder.Str()});
  ASSERT_EQ(catalogue.size(), text::kMaxCatalogueEntries);
  std::sort(all.begin(), all.end());
  // Keeps the first cap-minus-nine names in sorted order, which is what the catalogue must hold
  // after its fixed entries.
  all.resize(text::kMaxCatalogueEntries - kFixedEntries);
  EXPECT_EQ(SystemNames(catalogue), all);
}

TEST(FontRoots, UseTheWindowsVariablesWhenSetAndTheLinuxFoldersOtherwise) {
  {
    // With all three variables set, the two Windows folders come first, followed by the two
    // folders under HOME.
    ScopedEnv windir("WINDIR", "/win"), local("LOCALAPPDATA", "/local"), home("HOME", "/home/u");
    EXPECT_EQ(text::defaultFontRoots(), (std::vector<std::string>{"/win/Fonts", "/local/Microsoft/Windows/Fonts",
                                                                  "/home/u/.local/share/fonts", "/home/u/.fonts"}));
  }
  ScopedEnv windir("WINDIR", nullptr), local("LOCALAPPDATA", nullptr), home("HOME", nullptr);
  // With all three unset, only the system-wide Linux folders are expected.
  EXPECT_EQ(text::defaultFontRoots(), (std::vector<std::string>{"/usr/share/fonts", "/usr/local/share/fonts"}));
}

TEST(FontRoots, WindowsFolderLayoutsAreScannedFromTheirVariables) {
  TempFolder windows, local, home;
  windows.Write("Fonts/arial.ttf", FaceNamed(u"Arial"));
  windows.Write("Fonts/shared.ttf", FaceNamed(u"Shared"));
  windows.Write("System32/notafont.ttf", FaceNamed(u"Elsewhere"));
  local.Write("Microsoft/Windows/Fonts/mine.otf", FaceNamed(u"Mine", u"Italic"));
  local.Write("Microsoft/Windows/Fonts/shared-copy.ttf", FaceNamed(u"Shared"));
  home.Write(".fonts/dot.ttf", FaceNamed(u"Dotfonts"));
  home.Write(".local/share/fonts/sub/deep.ttf", FaceNamed(u"LocalShare"));
  ScopedEnv windir("WINDIR", windows.Str().c_str()), appdata("LOCALAPPDATA", local.Str().c_str()),
      homeVar("HOME", home.Str().c_str());
  // System32 is not a font root, so "Elsewhere" must not appear. "Shared" lies in two roots but is
  // listed once. The deep file under .local/share/fonts shows that subfolders are scanned.
  const auto catalogue = text::buildFontCatalogue(text::defaultFontRoots());
  EXPECT_EQ(SystemNames(catalogue),
            (std::vector<std::string>{"Arial", "Dotfonts", "LocalShare", "Mine Italic", "Shared"}));
}

TEST(FontCatalogue, IsBuiltOnceAndNamesFollowItsOrder) {
  const auto& catalogue = text::fontCatalogue();
  // The same address on two calls shows the catalogue is kept and not rebuilt.
  EXPECT_EQ(&catalogue, &text::fontCatalogue());
  ASSERT_GE(catalogue.size(), kFixedEntries);
  EXPECT_LE(catalogue.size(), text::kMaxCatalogueEntries);
  const auto names = text::fontCatalogueNames();
  ASSERT_EQ(names.size(), catalogue.size());
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i], catalogue[i].name);
  // Sorted with no equal neighbours means the installed names are strictly increasing, so each
  // appears once.
  EXPECT_TRUE(std::is_sorted(names.begin() + kFixedEntries, names.end()));
  EXPECT_EQ(std::adjacent_find(names.begin() + kFixedEntries, names.end()), names.end());
}

}  // namespace
