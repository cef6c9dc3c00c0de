#pragma once
// Checks on a font face made before stb_truetype is given it. stb_truetype trusts every offset,
// count and length it reads, so a damaged or hostile file could make it read outside the file,
// recurse without end or work without bound. These checks follow its reads and refuse such faces.
#include <cstdint>
#include <optional>
#include <span>

#include "ByteSource.h"
#include "CffCheck.h"
#include "SfntDirectory.h"

namespace text {

// The tables of a face whose headers passed the checks that need only a few small reads.
struct FaceTables {
  uint32_t faceOffset = 0;
  SfntTable cmap, head, hhea, hmtx, maxp;
  std::optional<SfntTable> glyf, loca, cff, kern, gpos;
  uint16_t glyphCount = 0;        // 'maxp'
  uint16_t longHorMetrics = 0;    // 'hhea'
  uint16_t indexToLocFormat = 0;  // 'head'
};

// The tables stb_truetype requires are there and big enough for what it reads of them: 'head',
// 'hhea' with ascent above descent, 'maxp' with at least one glyph, 'hmtx' and 'loca' covering every
// glyph, and outlines ('glyf' with 'loca', or 'CFF '). The folder scan uses this alone.
std::optional<FaceTables> checkFaceHeaders(ByteSource& file, uint32_t faceOffset);

// A face stb_truetype can open, look characters up in, measure and kern within the file.
struct ValidatedFace {
  FaceTables tables;
  bool kernUsable = false;  // a damaged 'kern' or 'GPOS' is hidden from stb_truetype; the face is
  bool gposUsable = false;  // then drawn without that kerning
  std::optional<CffLayout> cff;
  uint16_t drawableGlyphs = 0;  // glyph numbers at or above are drawn as glyph 0
};

// Checks the face stb_truetype would open for faceIndex: the collection offset, the table
// directory, the headers, the character map it chooses, the CFF structures it reads when it opens
// an OpenType face with CFF outlines, and the kerning tables.
std::optional<ValidatedFace> validateFontFace(std::span<const uint8_t> file, int faceIndex);

// Whether stb_truetype stays within the file and within bounded work when it measures and draws
// this glyph of a validated face: its outline data, composite glyphs nested at most a few levels
// deep with a bounded number of points, CFF charstrings with bounded subroutine calls.
bool glyphIsDrawable(std::span<const uint8_t> file, const ValidatedFace& face, int glyph);

}  // namespace text
