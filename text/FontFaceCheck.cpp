/*
 * Decides whether stb_truetype can open a face and draw its glyphs without reading outside the
 * font file. validateFontFace finds the face's offset in a single font or a collection, then
 * checkFaceHeaders reads the table directory and fixed header fields. Next it checks the cmap
 * subtable and, for CFF faces, checkCffOpening; kern and GPOS only decide whether those tables are
 * used. glyphIsDrawable takes the resulting ValidatedFace and the same bytes and checks one glyph
 * at a time. TableReader confines every read to one table and remembers the first read past its
 * end.
 */
#include "FontFaceCheck.h"

#include <array>
#include <cstring>
#include <limits>

#include "BigEndian.h"
#include "FontLimits.h"

namespace text {
namespace {

constexpr uint32_t kHeadBytes = 54;  // indexToLocFormat at 50
constexpr uint32_t kHheaBytes = 36;  // ascent, descent, line gap, numberOfHMetrics at 34
constexpr uint32_t kMaxpBytes = 6;   // numGlyphs at 4
// Per-glyph caps: composite nesting depth, component records, and points plus contour ends.
constexpr int kMaxCompositeDepth = 8;
constexpr int kMaxCompositeParts = 64;
constexpr int kMaxGlyphVertices = 1 << 15;

// Bounds-checked big-endian reads of one table; `ok` turns false at the first read past its end.
class TableReader {
 public:
  explicit TableReader(std::span<const uint8_t> table) : table(table) {}
  uint16_t U16(uint64_t at) { return Fits(at, 2) ? ReadU16(table.data() + at) : 0; }
  int16_t S16(uint64_t at) { return static_cast<int16_t>(U16(at)); }
  uint32_t U32(uint64_t at) { return Fits(at, 4) ? ReadU32(table.data() + at) : 0; }
  uint8_t U8(uint64_t at) { return Fits(at, 1) ? table[at] : 0; }
  // Once ok turns false it stays false and every later read gives 0. Example: size 10, at 8 fits 2
  // bytes but not 3; Fits(at, 0) checks only at ≤ size.
  bool Fits(uint64_t at, uint64_t bytes) {
    if (at > table.size() || table.size() - at < bytes) ok = false;
    return ok;
  }
  uint64_t Size() const { return table.size(); }
  bool ok = true;

 private:
  std::span<const uint8_t> table;
};

std::span<const uint8_t> TableBytes(std::span<const uint8_t> file, const SfntTable& t) {
  return file.subspan(t.offset, t.length);
}

// Refuses a table shorter than N and any read the source cannot serve.
template <size_t N>
std::optional<std::array<uint8_t, N>> ReadStart(ByteSource& file, const SfntTable& t) {
  std::array<uint8_t, N> bytes;
  if (t.length < N || !file.ReadAt(t.offset, bytes)) return std::nullopt;
  return bytes;
}

// hmtx holds 4 bytes for each of the first longMetrics glyphs and 2 for each later one. Example:
// 100 glyphs and 90 long metrics need 360 + 20 = 380 bytes.
uint64_t MetricBytesNeeded(uint16_t glyphs, uint16_t longMetrics) {
  if (glyphs <= longMetrics) return 4ull * glyphs;
  return 4ull * longMetrics + 2ull * (glyphs - longMetrics);
}

// The outline tables: 'glyf' with a 'loca' entry for every glyph and one past, or 'CFF '.
bool HasOutlines(const SfntDirectory& directory, FaceTables& t) {
  // glyf takes precedence; CFF is used only when glyf is absent, and then loca is not needed.
  t.glyf = directory.Find("glyf");
  if (!t.glyf) {
    t.cff = directory.Find("CFF ");
    return t.cff.has_value();
  }
  t.loca = directory.Find("loca");
  if (!t.loca || t.indexToLocFormat > 1) return false;
  const uint64_t entry = t.indexToLocFormat ? 4 : 2;
  // Example: 10 glyphs with format 0 need 11 two-byte entries, 22 bytes.
  return t.loca->length >= (uint64_t{t.glyphCount} + 1) * entry;
}

// The subtable stb_truetype draws characters from: the last Unicode one (platform 0, or Windows
// with encoding 1 or 10). Its lookups must stay inside 'cmap'.
bool CheckCharacterMap(TableReader cmap) {
  const uint16_t records = cmap.U16(2);
  // Every encoding record must fit before any is read.
  if (!cmap.Fits(4, 8ull * records)) return false;
  std::optional<uint32_t> chosen;
  for (uint32_t i = 0; i < records; ++i) {
    const uint64_t record = 4 + 8ull * i;
    const uint16_t platform = cmap.U16(record), encoding = cmap.U16(record + 2);
    // Later matching records replace earlier ones, so the last one wins.
    if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10))) chosen = cmap.U32(record + 4);
  }
  if (!chosen) return false;
  const uint64_t sub = *chosen;
  switch (cmap.U16(sub)) {
    case 0:
      // At least 6 bytes, or more if the subtable's length field says so.
      return cmap.Fits(sub, std::max<uint64_t>(6, cmap.U16(sub + 2)));
    case 6:
      return cmap.Fits(sub, 10 + 2ull * cmap.U16(sub + 8));
    case 12:
    case 13:
      // A 16-byte header plus 12 bytes per group.
      return cmap.Fits(sub, 16 + 12ull * cmap.U32(sub + 12));
    case 4: {
      const uint32_t segments = cmap.U16(sub + 6) >> 1;
      // The 14-byte header, the end codes, the 2-byte pad, then start codes, deltas and range
      // offsets: 16 + 8 bytes per segment.
      if (segments == 0 || !cmap.Fits(sub, 16 + 8ull * segments)) return false;
      // The binary search steps by rangeShift, then by halves of searchRange; wherever it ends, the
      // segment it names must exist.
      uint64_t furthest = cmap.U16(sub + 12) >> 1;
      uint32_t step = cmap.U16(sub + 8) >> 1;
      // Example: 12 segments, searchRange 24, entrySelector 3, rangeShift 8 give 4+6+3+1 = 14 ≥
      // 12, so the table fails.
      for (uint32_t k = 0; k < cmap.U16(sub + 10) && step; ++k) furthest += (step >>= 1);
      if (furthest >= segments) return false;
      // startCode follows the end codes and the pad; range offsets follow startCode and the
      // deltas.
      const uint64_t ends = sub + 14, starts = ends + 2ull * segments + 2, rangeOffsets = starts + 4ull * segments;
      for (uint32_t i = 0; i < segments; ++i) {
        const uint16_t start = cmap.U16(starts + 2ull * i), end = cmap.U16(ends + 2ull * i);
        const uint16_t rangeOffset = cmap.U16(rangeOffsets + 2ull * i);
        // A nonzero range offset points from its own slot into the glyph array, and the last
        // code's entry must fit. Example: slot 100, offset 20, codes 65..70 need 2 bytes at 130.
        if (rangeOffset && start <= end && !cmap.Fits(rangeOffsets + 2ull * i + rangeOffset + 2ull * (end - start), 2))
          return false;
      }
      return cmap.ok;
    }
    default:
      return false;  // format 2 and the rest map nothing in stb_truetype
  }
}

// Format 0 'kern' as stb_truetype reads it: only the first subtable, by binary search.
bool CheckKern(TableReader kern) {
  // Too short for a table count makes kern unusable; no subtables passes.
  if (kern.U16(2) < 1) return kern.ok;
  // Only a first subtable with coverage exactly 1 has its pairs checked; any other passes
  // unchecked.
  if (kern.U16(8) != 1) return kern.ok;
  // The pair count sits at 10, with 6-byte pairs from 18.
  return kern.Fits(18, 6ull * kern.U16(10));
}

// The largest index a coverage table can answer, or nothing when it answers none.
std::optional<uint32_t> LargestCoverageIndex(TableReader& gpos, uint64_t coverage) {
  const uint16_t format = gpos.U16(coverage);
  const uint16_t count = gpos.U16(coverage + 2);
  if (format == 1) {
    // Format 1 answers indexes 0 to count-1; an empty list answers none.
    if (!gpos.Fits(coverage + 4, 2ull * count) || count == 0) return std::nullopt;
    return count - 1u;
  }
  if (format != 2 || !gpos.Fits(coverage + 4, 6ull * count)) return std::nullopt;
  std::optional<uint32_t> largest;
  // Format 2 ranges answer the start index plus (glyph − first), skipping reversed ranges.
  // Example: first 10, last 15, start index 3 give 8.
  for (uint32_t r = 0; r < count; ++r) {
    const uint64_t range = coverage + 4 + 6ull * r;
    const uint16_t first = gpos.U16(range), last = gpos.U16(range + 2);
    if (last < first) continue;
    const uint32_t index = gpos.U16(range + 4) + uint32_t{last} - first;
    largest = std::max(largest.value_or(0), index);
  }
  return largest;
}

// Format 1 keeps its count at 4 with 2-byte classes after; format 2 keeps it at 2 with 6-byte
// ranges. Other formats pass.
bool CheckClassDefinition(TableReader& gpos, uint64_t at) {
  switch (gpos.U16(at)) {
    case 1:
      return gpos.Fits(at + 6, 2ull * gpos.U16(at + 4));
    case 2:
      return gpos.Fits(at + 4, 6ull * gpos.U16(at + 2));
    default:
      return gpos.ok;
  }
}

// A pair-adjustment subtable as stb_truetype reads it for any glyph the coverage table admits.
bool CheckPairSubtable(TableReader& gpos, uint64_t sub) {
  const uint64_t coverage = sub + gpos.U16(sub + 2);
  const std::optional<uint32_t> largest = LargestCoverageIndex(gpos, coverage);
  // A failed read fails the check; a coverage that answers nothing passes.
  if (!gpos.ok || !largest) return gpos.ok;
  const uint16_t format = gpos.U16(sub);
  if (format != 1 && format != 2) return gpos.ok;
  // Only value formats 4 and 0 are examined; other subtables pass unchecked.
  if (gpos.U16(sub + 4) != 4 || gpos.U16(sub + 6) != 0) return gpos.ok;
  if (format == 1) {
    const uint16_t pairSets = gpos.U16(sub + 8);
    // Every index up to the largest reads its pair-set offset, even past pairSets, but only sets
    // below pairSets must hold their 4-byte pairs.
    for (uint32_t c = 0; c <= *largest && gpos.ok; ++c) {
      const uint64_t pairs = sub + gpos.U16(sub + 10 + 2ull * c);
      const uint16_t count = gpos.U16(pairs);
      if (c < pairSets) gpos.Fits(pairs + 2, 4ull * count);
    }
    return gpos.ok;
  }
  if (!CheckClassDefinition(gpos, sub + gpos.U16(sub + 8)) || !CheckClassDefinition(gpos, sub + gpos.U16(sub + 10)))
    return false;
  // Class-1 times class-2 records of 2 bytes from byte 16: 3 × 4 classes need 24 bytes.
  return gpos.Fits(sub + 16, 2ull * gpos.U16(sub + 12) * gpos.U16(sub + 14));
}

bool CheckGpos(TableReader gpos) {
  // Only version 1.0 is examined, and only pair-adjustment lookups (type 2).
  if (gpos.U16(0) != 1 || gpos.U16(2) != 0) return gpos.ok;
  const uint64_t list = gpos.U16(8);
  const uint16_t lookups = gpos.U16(list);
  for (uint32_t i = 0; i < lookups && gpos.ok; ++i) {
    const uint64_t lookup = list + gpos.U16(list + 2 + 2ull * i);
    const uint16_t type = gpos.U16(lookup), subtables = gpos.U16(lookup + 4);
    if (type != 2) continue;
    for (uint32_t s = 0; s < subtables && gpos.ok; ++s)
      if (!CheckPairSubtable(gpos, lookup + gpos.U16(lookup + 6 + 2ull * s))) return false;
  }
  return gpos.ok;
}

// The face stb_truetype opens for faceIndex: the file itself, or an entry of a collection.
std::optional<uint32_t> FaceOffset(std::span<const uint8_t> file, int faceIndex) {
  // Files below kMinFontFileBytes and negative indexes are refused.
  if (file.size() < kMinFontFileBytes || faceIndex < 0) return std::nullopt;
  const uint8_t* p = file.data();
  const uint32_t version = ReadU32(p);
  const bool single = version == 0x00010000 || std::memcmp(p, "1\0\0\0", 4) == 0 || std::memcmp(p, "typ1", 4) == 0 ||
                      std::memcmp(p, "OTTO", 4) == 0 || std::memcmp(p, "true", 4) == 0;
  // A single-font signature admits only face 0.
  if (single) return faceIndex == 0 ? std::optional<uint32_t>(0) : std::nullopt;
  if (std::memcmp(p, "ttcf", 4) != 0) return std::nullopt;
  const uint32_t collectionVersion = ReadU32(p + 4);
  if (collectionVersion != 0x00010000 && collectionVersion != 0x00020000) return std::nullopt;
  const auto faces = static_cast<int32_t>(ReadU32(p + 8));
  const uint64_t entry = 12 + 4ull * static_cast<uint32_t>(faceIndex);
  // Face 2 reads its offset at 12 + 8 = 20, which must lie in the file.
  if (faceIndex >= faces || entry + 4 > file.size()) return std::nullopt;
  const uint32_t offset = ReadU32(p + entry);
  if (offset > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) return std::nullopt;
  return offset;
}

// Work left for one glyph and its components.
struct GlyphBudget {
  // Component records left across the whole glyph tree.
  int parts = kMaxCompositeParts;
  // Points plus twice the contour count left across the tree.
  int64_t vertices = kMaxGlyphVertices;
};

// A simple glyph: contours, instructions, flags and coordinates as stb_truetype walks them.
bool CheckSimpleGlyph(TableReader& glyf, uint64_t at, int16_t contours, GlyphBudget& budget) {
  const uint64_t endPoints = at + 10;
  const uint16_t instructions = glyf.U16(endPoints + 2ull * contours);
  // The last contour's end index plus one.
  const uint32_t points = 1u + glyf.U16(endPoints + 2ull * contours - 2);
  // Charged before the flag array is allocated: 3 contours ending at 99 cost 100 + 6 = 106.
  budget.vertices -= points + 2 * contours;
  if (!glyf.ok || budget.vertices < 0) return false;
  std::vector<uint8_t> flags(points);
  uint64_t p = endPoints + 2ull * contours + 2 + instructions;
  uint8_t flag = 0, repeat = 0;
  for (uint32_t i = 0; i < points; ++i) {
    if (repeat == 0) {
      flag = glyf.U8(p++);
      // Flag bit 3 repeats the flag as many more times as the next byte says.
      if (flag & 8) repeat = glyf.U8(p++);
    } else {
      --repeat;
    }
    flags[i] = flag;
  }
  uint64_t coordinateBytes = 0;
  for (uint8_t f : flags) {
    // x takes 1 byte with bit 1, none with bit 4, else 2; y does the same with bits 2 and 5.
    coordinateBytes += (f & 2) ? 1 : (f & 16) ? 0 : 2;
    coordinateBytes += (f & 4) ? 1 : (f & 32) ? 0 : 2;
  }
  if (!glyf.Fits(p, coordinateBytes)) return false;
  // A contour that starts off the curve looks at the point after it: the last point may not start one.
  uint32_t nextContour = 0, contour = 0;
  for (uint32_t i = 0; i < points; ++i) {
    if (nextContour != i) continue;
    if (!(flags[i] & 1)) {
      if (i + 1 == points) return false;
      // When the following point is on the curve, the contour start moves to it.
      if (flags[i + 1] & 1) ++i;
    }
    nextContour = 1u + glyf.U16(endPoints + 2ull * contour++);
  }
  return glyf.ok;
}

// Declared ahead because composite parts recurse into it.
bool CheckGlyfGlyph(std::span<const uint8_t> file, const FaceTables& t, uint32_t glyph, int depth, GlyphBudget& budget);

// A composite glyph: each part's record, then the part itself, at most kMaxCompositeDepth deep.
bool CheckCompositeGlyph(std::span<const uint8_t> file, const FaceTables& t, TableReader& glyf, uint64_t at, int depth,
                         GlyphBudget& budget) {
  // The top glyph is depth 0, so composites may nest 8 levels.
  if (depth >= kMaxCompositeDepth) return false;
  uint64_t p = at + 10;
  for (bool more = true; more;) {
    if (--budget.parts < 0) return false;
    const uint16_t flags = glyf.U16(p), part = glyf.U16(p + 2);
    p += 4;
    // Argument bytes are skipped only with bit 1 set: 4 with bit 0, else 2.
    if (flags & 2) p += (flags & 1) ? 4 : 2;
    // Then a single scale (2 bytes), x and y scales (4) or a 2×2 matrix (8), the first set bit
    // deciding.
    if (flags & (1 << 3))
      p += 2;
    else if (flags & (1 << 6))
      p += 4;
    else if (flags & (1 << 7))
      p += 8;
    // The record must end inside glyf before the part is followed.
    if (!glyf.Fits(p, 0) || !CheckGlyfGlyph(file, t, part, depth + 1, budget)) return false;
    more = flags & (1 << 5);
  }
  return true;
}

bool CheckGlyfGlyph(std::span<const uint8_t> file, const FaceTables& t, uint32_t glyph, int depth,
                    GlyphBudget& budget) {
  if (glyph >= t.glyphCount) return true;  // stb_truetype draws nothing for it
  TableReader loca(TableBytes(file, *t.loca));
  // Format 0 stores halved offsets: entry 16 means byte 32.
  const uint64_t start = t.indexToLocFormat ? loca.U32(4ull * glyph) : 2ull * loca.U16(2ull * glyph);
  const uint64_t end = t.indexToLocFormat ? loca.U32(4ull * glyph + 4) : 2ull * loca.U16(2ull * glyph + 2);
  if (!loca.ok) return false;
  if (start == end) return true;  // an empty glyph
  TableReader glyf(TableBytes(file, *t.glyf));
  // The glyph header, contour count and bounding box, is 10 bytes.
  if (!glyf.Fits(start, 10)) return false;
  const int16_t contours = glyf.S16(start);
  if (contours > 0) return CheckSimpleGlyph(glyf, start, contours, budget);
  if (contours < 0) return CheckCompositeGlyph(file, t, glyf, start, depth, budget);
  return true;
}

}  // namespace

std::optional<FaceTables> checkFaceHeaders(ByteSource& file, uint32_t faceOffset) {
  const auto directory = SfntDirectory::Read(file, faceOffset);
  if (!directory) return std::nullopt;
  FaceTables t;
  t.faceOffset = faceOffset;
  const auto cmap = directory->Find("cmap"), head = directory->Find("head"), hhea = directory->Find("hhea"),
             hmtx = directory->Find("hmtx"), maxp = directory->Find("maxp");
  // cmap needs at least its version and record count.
  if (!cmap || !head || !hhea || !hmtx || !maxp || cmap->length < 4) return std::nullopt;
  const auto headBytes = ReadStart<kHeadBytes>(file, *head);
  const auto hheaBytes = ReadStart<kHheaBytes>(file, *hhea);
  const auto maxpBytes = ReadStart<kMaxpBytes>(file, *maxp);
  if (!headBytes || !hheaBytes || !maxpBytes) return std::nullopt;
  const auto ascent = static_cast<int16_t>(ReadU16(hheaBytes->data() + 4));
  const auto descent = static_cast<int16_t>(ReadU16(hheaBytes->data() + 6));
  t.longHorMetrics = ReadU16(hheaBytes->data() + 34);
  t.glyphCount = ReadU16(maxpBytes->data() + 4);
  t.indexToLocFormat = ReadU16(headBytes->data() + 50);
  // Ascent must exceed descent; zero long metrics or zero glyphs refuse the face.
  if (ascent <= descent || t.longHorMetrics == 0 || t.glyphCount == 0) return std::nullopt;
  if (hmtx->length < MetricBytesNeeded(t.glyphCount, t.longHorMetrics)) return std::nullopt;
  if (!HasOutlines(*directory, t)) return std::nullopt;
  t.cmap = *cmap;
  t.head = *head;
  t.hhea = *hhea;
  t.hmtx = *hmtx;
  t.maxp = *maxp;
  t.kern = directory->Find("kern");
  t.gpos = directory->Find("GPOS");
  return t;
}

std::optional<ValidatedFace> validateFontFace(std::span<const uint8_t> file, int faceIndex) {
  if (!FontFileSizeAllowed(file.size())) return std::nullopt;
  const std::optional<uint32_t> offset = FaceOffset(file, faceIndex);
  if (!offset) return std::nullopt;
  MemoryByteSource source(file);
  const std::optional<FaceTables> tables = checkFaceHeaders(source, *offset);
  // The cmap subtable is checked only after the headers pass.
  if (!tables || !CheckCharacterMap(TableReader(TableBytes(file, tables->cmap)))) return std::nullopt;
  ValidatedFace face;
  face.tables = *tables;
  face.drawableGlyphs = tables->glyphCount;
  if (tables->cff) {
    face.cff = checkCffOpening(TableBytes(file, *tables->cff));
    if (!face.cff) return std::nullopt;
    // Glyphs past the CharStrings count count as undrawable: 500 in maxp with 480 charstrings
    // leave 480.
    face.drawableGlyphs = static_cast<uint16_t>(std::min<int>(face.drawableGlyphs, face.cff->charstringCount));
    if (face.drawableGlyphs == 0) return std::nullopt;
  }
  // A faulty kern or GPOS only turns that table off; the face is still accepted.
  face.kernUsable = tables->kern && CheckKern(TableReader(TableBytes(file, *tables->kern)));
  face.gposUsable = tables->gpos && CheckGpos(TableReader(TableBytes(file, *tables->gpos)));
  return face;
}

bool glyphIsDrawable(std::span<const uint8_t> file, const ValidatedFace& face, int glyph) {
  if (glyph < 0 || glyph >= face.drawableGlyphs) return false;
  if (face.cff) return cffGlyphIsDrawable(TableBytes(file, *face.tables.cff), *face.cff, glyph);
  // Each top-level glyph starts with a full budget.
  GlyphBudget budget;
  return CheckGlyfGlyph(file, face.tables, static_cast<uint32_t>(glyph), 0, budget);
}

}  // namespace text
