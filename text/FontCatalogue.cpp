/*
 * Builds the font catalogue in a fixed order: the pixel entry with neither data nor path, the
 * eight embedded faces, then faces found under the roots. The found faces are sorted by name, with
 * repeated names dropped, up to kMaxCatalogueEntries entries in all. fontCatalogue builds it once
 * from defaultFontRoots, and fontCatalogueNames copies the names in order.
 */
#include "FontCatalogue.h"

#include <algorithm>
#include <mutex>

#include "EmbeddedFonts.h"
#include "FontFolderScan.h"
#include "FontRoots.h"

namespace text {
namespace {

FontCatalogue ScanRoots(const std::vector<std::string>& roots) {
  FontCatalogue found;
  FontFolderScan scan(found);  // one walk, so a folder under two roots is read once
  for (const auto& root : roots) scan.Scan(root, 0);
  // Sorting puts equal names side by side, which AppendDistinct relies on to drop repeats.
  std::sort(found.begin(), found.end(), [](const FontEntry& a, const FontEntry& b) { return a.name < b.name; });
  return found;
}

// Takes the first of each run of equal names until the catalogue is full.
void AppendDistinct(FontCatalogue& catalogue, FontCatalogue&& sorted) {
  std::string last;
  for (auto& entry : sorted) {
    // The limit also counts the nine built-in entries, so at most 691 found faces fit.
    if (catalogue.size() >= kMaxCatalogueEntries) return;
    if (entry.name == last) continue;
    last = entry.name;
    catalogue.push_back(std::move(entry));
  }
}

}  // namespace

FontCatalogue buildFontCatalogue(const std::vector<std::string>& roots) {
  FontCatalogue catalogue;
  FontEntry pixel;
  pixel.name = kPixelFontName;
  catalogue.push_back(pixel);
  for (const auto& e : embeddedFonts()) catalogue.push_back(e);
  AppendDistinct(catalogue, ScanRoots(roots));
  return catalogue;
}

const FontCatalogue& fontCatalogue() {
  static std::once_flag once;
  static FontCatalogue catalogue;
  // call_once makes concurrent first callers wait for a single build.
  std::call_once(once, [] { catalogue = buildFontCatalogue(defaultFontRoots()); });
  return catalogue;
}

std::vector<std::string> fontCatalogueNames() {
  std::vector<std::string> names;
  for (const auto& e : fontCatalogue()) names.push_back(e.name);
  return names;
}

}  // namespace text
