#pragma once
#include <stb/stb_truetype.h>

#include <cstdint>
#include <vector>

#include "FontCatalogue.h"

namespace text {

// A font parsed for drawing. Never modified once the cache holds it, so any thread may read it.
struct LoadedFont {
  stbtt_fontinfo info{};
  std::vector<unsigned char> bytes;  // the whole file of a system font; embedded fonts are used in place
  bool ok = false;                   // false: the face could not be read; never draw with it
};

// The process-wide cached font of a TrueType entry (embedded or installed). Built on first request
// and kept, failures included, until the process ends. Thread-safe.
const LoadedFont* openFont(const FontEntry& entry);

}  // namespace text
