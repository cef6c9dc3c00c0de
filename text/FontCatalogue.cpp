#include "FontCatalogue.h"

#include <mutex>

#include "EmbeddedFonts.h"

namespace text {
namespace {

FontCatalogue buildFontCatalogue() {
  FontCatalogue list;
  FontEntry pixel;
  pixel.name = "Built-in Pixel";
  list.push_back(pixel);
  for (const auto& e : embeddedFonts()) list.push_back(e);
  return list;
}

}  // namespace

const FontCatalogue& fontCatalogue() {
  static std::once_flag once;
  static FontCatalogue catalogue;
  std::call_once(once, [] { catalogue = buildFontCatalogue(); });
  return catalogue;
}

std::vector<std::string> fontCatalogueNames() {
  std::vector<std::string> names;
  for (const auto& e : fontCatalogue()) names.push_back(e.name);
  return names;
}

}  // namespace text
