#pragma once
#include <stb/stb_truetype.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "FontCatalogue.h"
#include "FontFaceCheck.h"

namespace text {

// A font parsed for drawing. Never modified once the cache holds it, so any thread may read it.
struct LoadedFont {
  stbtt_fontinfo info{};
  std::vector<unsigned char> bytes;  // the whole file of a system font; embedded fonts are used in place
  bool ok = false;                   // false: the face could not be read or failed its checks; never draw with it
  ValidatedFace checked;             // what the checks found, for the glyph checks
  std::span<const uint8_t> file;     // the bytes stb_truetype reads: `bytes`, or the embedded data

  // A glyph number from the character map, or 0 where the face has no such glyph.
  int UsableGlyph(int glyph) const { return glyph >= 0 && glyph < info.numGlyphs ? glyph : 0; }
  // Whether stb_truetype may measure and draw the glyph's outline (glyphIsDrawable).
  bool GlyphDrawable(int glyph) const { return ok && glyphIsDrawable(file, checked, glyph); }
};

using FontHandle = std::shared_ptr<const LoadedFont>;

// The bytes of installed fonts the cache holds at most; the least recently opened go first.
constexpr uint64_t kFontCacheBytes = 160ull << 20;

// The process-wide cached font of a TrueType entry (embedded or installed), checked with
// validateFontFace before stb_truetype parses it. Failures are kept, so a broken file is not read
// again; an installed font pushed out of the cache is read again at its next use. A handle keeps
// its font alive while it is held, even when the cache lets go of it. Thread-safe.
FontHandle openFont(const FontEntry& entry);

// The checks and parsing of openFont on bytes the caller keeps alive as long as the font, outside
// the cache.
FontHandle parseFont(std::span<const uint8_t> file, int32_t faceIndex);

// Bytes of installed fonts held by the cache now.
uint64_t fontCacheBytes();

}  // namespace text
