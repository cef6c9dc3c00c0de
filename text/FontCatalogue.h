#pragma once
// The process-wide, ordered list of fonts every `Font` parameter offers: the built-in pixel font,
// the eight embedded faces, then the installed faces sorted by name.
#include <cstdint>
#include <string>
#include <vector>

namespace text {

struct FontEntry {
  std::string name;                     // display name, the option label
  std::string path;                     // font file of an installed face; empty for built-in entries
  int32_t faceIndex = 0;                // face inside a collection file
  const unsigned char* data = nullptr;  // embedded font file, or null
  uint64_t size = 0;

  bool IsPixelFont() const { return data == nullptr && path.empty(); }
};

using FontCatalogue = std::vector<FontEntry>;

constexpr size_t kMaxCatalogueEntries = 700;
constexpr const char* kPixelFontName = "Built-in Pixel";

// Built on first use (one-time initialisation) from defaultFontRoots(), read-only afterwards.
const FontCatalogue& fontCatalogue();

// The display names in catalogue order: the labels of a `Font` option.
std::vector<std::string> fontCatalogueNames();

// A catalogue with the installed faces found below the given folders: distinct names only, in
// byte order, at most kMaxCatalogueEntries entries in all.
FontCatalogue buildFontCatalogue(const std::vector<std::string>& roots);

}  // namespace text
