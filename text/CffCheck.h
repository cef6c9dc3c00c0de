#pragma once
// Checks on the 'CFF ' table of an OpenType face, made by retracing what stb_truetype reads: the
// structures it parses when it opens the face, and a glyph's charstring program with every
// subroutine it calls.
#include <cstdint>
#include <optional>
#include <span>

namespace text {

// A byte range within the CFF table.
struct CffRange {
  int32_t start = 0;
  int32_t size = 0;
};

// What stb_truetype keeps of the table after opening the face, found at the same places.
struct CffLayout {
  CffRange charstrings, globalSubrs, localSubrs, fontDicts, fdSelect;
  int32_t charstringCount = 0;
};

// The layout when opening the face reads only inside the table and finds Type 2 charstrings;
// every range it keeps lies inside the table too (the FDSelect range is cut at the table's end).
std::optional<CffLayout> checkCffOpening(std::span<const uint8_t> table);

// Whether running the glyph's charstring stays within a bounded number of steps and outline
// points, subroutine calls included.
bool cffGlyphIsDrawable(std::span<const uint8_t> table, const CffLayout& layout, int glyph);

}  // namespace text
