/*
 * Builds small TrueType fonts byte by byte, with every field big-endian. NameTable lays out a name
 * table, FaceTables adds eight more tables around one square glyph mapped from 'A', and Face
 * writes the table directory with offsets counted from a given face offset. Collection uses that
 * offset to place several faces after a 'ttcf' header. TableRecord and TableStart read the
 * directory back so callers can overwrite one field, which is how HostileFontFiles builds damaged
 * faces, each with the catalogue outcome it should get.
 */
#include "FontFixtures.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <stdexcept>

namespace texttest {

// Writes v high byte first into two bytes that must already exist, so at + 1 must lie inside out;
// 0x1234 gives 0x12 then 0x34.
void PutU16(Bytes& out, size_t at, uint16_t v) {
  out[at] = static_cast<uint8_t>(v >> 8);
  out[at + 1] = static_cast<uint8_t>(v);
}

void PutU32(Bytes& out, size_t at, uint32_t v) {
  PutU16(out, at, static_cast<uint16_t>(v >> 16));
  PutU16(out, at + 2, static_cast<uint16_t>(v));
}

NameString WindowsName(uint16_t nameId, const std::u16string& text, uint16_t language) {
  return {3, 1, language, nameId, text};
}

namespace {

// Platforms 0 and 3 get two bytes per UTF-16 unit, high byte first; any other platform keeps only
// the low byte, so U+00E9 becomes the single byte 0xE9.
Bytes EncodeString(const NameString& n) {
  Bytes out;
  for (char16_t c : n.text) {
    if (n.platform == 0 || n.platform == 3) out.push_back(static_cast<uint8_t>(c >> 8));
    out.push_back(static_cast<uint8_t>(c));
  }
  return out;
}

}  // namespace

// The format field stays zero; then come the count, the storage offset, one 12-byte record per
// name and the strings in record order. Windows names "Acme" and "Bold" give storage 30, string
// offsets 0 and 8, and a 46-byte table.
Bytes NameTable(const std::vector<NameString>& names) {
  const size_t storage = 6 + 12 * names.size();
  Bytes table(storage, 0);
  PutU16(table, 2, static_cast<uint16_t>(names.size()));
  PutU16(table, 4, static_cast<uint16_t>(storage));
  for (size_t i = 0; i < names.size(); ++i) {
    const Bytes encoded = EncodeString(names[i]);
    const size_t record = 6 + 12 * i;
    PutU16(table, record, names[i].platform);
    PutU16(table, record + 2, names[i].encoding);
    PutU16(table, record + 4, names[i].language);
    PutU16(table, record + 6, names[i].nameId);
    PutU16(table, record + 8, static_cast<uint16_t>(encoded.size()));
    PutU16(table, record + 10, static_cast<uint16_t>(table.size() - storage));
    table.insert(table.end(), encoded.begin(), encoded.end());
  }
  return table;
}

namespace {

// A square from (100, 0) to (500, 700): one contour of four points on the curve, coordinates as
// 16-bit deltas.
Bytes SquareGlyph() {
  // A 10-byte header, one end-point index, the instruction length, four flags, then four x and
  // four y deltas of two bytes each: 34 bytes in all.
  Bytes g(10 + 2 + 2 + 4 + 16, 0);
  PutU16(g, 0, 1);  // one contour
  PutU16(g, 2, 100);
  PutU16(g, 6, 500);
  PutU16(g, 8, 700);
  PutU16(g, 10, 3);  // last point
  PutU16(g, 12, 0);  // no instructions
  // Flag 0x01 alone marks each point as on the curve, with no short or repeated coordinates, so
  // each delta takes two bytes; the running sums give x 100, 500, 500, 100 and y 0, 0, 700, 700.
  for (size_t i = 0; i < 4; ++i) g[14 + i] = 0x01;
  const int16_t dx[] = {100, 400, 0, -400}, dy[] = {0, 0, 700, 0};
  for (size_t i = 0; i < 4; ++i) {
    PutU16(g, 18 + 2 * i, static_cast<uint16_t>(dx[i]));
    PutU16(g, 26 + 2 * i, static_cast<uint16_t>(dy[i]));
  }
  return g;
}

// Format 4: 'A' to glyph 1, and the closing segment at U+FFFF.
Bytes CharacterMap() {
  Bytes t(4 + 8, 0);
  PutU16(t, 2, 1);
  PutU16(t, 4, 3);
  PutU16(t, 6, 1);
  PutU32(t, 8, 12);
  // 16 fixed bytes plus four two-segment arrays: end codes at 14, a zero pad, start codes at 20,
  // deltas at 24, and range offsets at 28 left zero.
  Bytes sub(16 + 8 * 2, 0);
  PutU16(sub, 0, 4);
  PutU16(sub, 2, static_cast<uint16_t>(sub.size()));
  PutU16(sub, 6, 4);   // segCountX2
  PutU16(sub, 8, 4);   // searchRange
  PutU16(sub, 10, 1);  // entrySelector
  PutU16(sub, 12, 0);  // rangeShift
  PutU16(sub, 14, 'A');
  PutU16(sub, 16, 0xFFFF);
  PutU16(sub, 20, 'A');
  PutU16(sub, 22, 0xFFFF);
  // 'A' is 65, so the delta is -64, stored as 0xFFC0; 65 + 0xFFC0 wraps to glyph 1, and 0xFFFF + 1
  // below wraps to glyph 0.
  PutU16(sub, 24, static_cast<uint16_t>(1 - 'A'));
  PutU16(sub, 26, 1);
  t.insert(t.end(), sub.begin(), sub.end());
  return t;
}

struct Table {
  const char* tag;
  Bytes bytes;
};

std::vector<Table> FaceTables(const Bytes& nameTable, const FaceShape& shape) {
  const Bytes square = SquareGlyph();
  // Byte 18 holds 1000 units per em; the location format at byte 50 stays zero, so loca holds byte
  // offsets halved.
  Bytes head(54, 0);
  PutU32(head, 0, 0x00010000);
  PutU32(head, 12, 0x5F0F3CF5);
  PutU16(head, 18, 1000);
  Bytes hhea(36, 0);
  PutU32(hhea, 0, 0x00010000);
  PutU16(hhea, 4, static_cast<uint16_t>(shape.ascent));
  PutU16(hhea, 6, static_cast<uint16_t>(shape.descent));
  PutU16(hhea, 34, shape.longMetrics);
  Bytes maxp(6, 0);
  PutU32(maxp, 0, 0x00005000);
  PutU16(maxp, 4, shape.glyphCount);
  // Long metrics (advance 600) cover the first min(longMetrics, glyphCount) glyphs, and each
  // remaining glyph gets a two-byte side bearing; the defaults 2 and 2 give 8 bytes.
  const size_t longs = std::min(shape.longMetrics, shape.glyphCount);
  Bytes hmtx(4 * longs + 2 * (shape.glyphCount - longs), 0);
  for (size_t g = 0; g < longs; ++g) PutU16(hmtx, 4 * g, 600);
  Bytes loca(2 * (size_t{shape.glyphCount} + 1), 0);
  // Entries 0 and 1 stay zero, so glyph 0 is empty and glyph 1 starts the square. Every later
  // entry is 17, the 34 bytes halved, so any glyph past 1 is empty. The defaults give 0, 0, 17.
  for (size_t g = 2; g <= shape.glyphCount; ++g) PutU16(loca, 2 * g, static_cast<uint16_t>(square.size() / 2));
  Bytes os2(78, 0);  // read by nobody here; a table the face can do without
  // In tag order, as fonts list them.
  return {{"OS/2", os2},  {"cmap", CharacterMap()}, {"glyf", square}, {"head", head},     {"hhea", hhea},
          {"hmtx", hmtx}, {"loca", loca},           {"maxp", maxp},   {"name", nameTable}};
}

}  // namespace

Bytes Face(const Bytes& nameTable, uint32_t faceOffset, const FaceShape& shape) {
  const std::vector<Table> tables = FaceTables(nameTable, shape);
  const auto count = static_cast<uint16_t>(tables.size());
  Bytes face(12 + 16 * size_t{count}, 0);
  PutU32(face, 0, 0x00010000);
  PutU16(face, 4, count);
  for (size_t t = 0; t < tables.size(); ++t) {
    const size_t record = 12 + 16 * t;
    std::copy(tables[t].tag, tables[t].tag + 4, face.begin() + static_cast<ptrdiff_t>(record));
    // The offset is where the table is about to be appended, plus faceOffset, so it is absolute
    // within the file.
    PutU32(face, record + 8, faceOffset + static_cast<uint32_t>(face.size()));
    PutU32(face, record + 12, static_cast<uint32_t>(tables[t].bytes.size()));
    face.insert(face.end(), tables[t].bytes.begin(), tables[t].bytes.end());
    // Each table is padded to four bytes while its record keeps the unpadded length. With nine
    // tables the directory ends at 156, 'OS/2' takes 78 bytes padded to 80, and 'cmap' starts at
    // 236.
    face.resize((face.size() + 3) & ~size_t{3}, 0);
  }
  return face;
}

uint32_t GetU32(const Bytes& in, size_t at) {
  return (uint32_t{in[at]} << 24) | (uint32_t{in[at + 1]} << 16) | (uint32_t{in[at + 2]} << 8) | in[at + 3];
}

size_t TableRecord(const Bytes& face, const char* tag) {
  const size_t count = (size_t{face[4]} << 8) | face[5];
  for (size_t t = 0; t < count; ++t)
    if (std::equal(tag, tag + 4, face.begin() + static_cast<ptrdiff_t>(12 + 16 * t))) return 12 + 16 * t;
  throw std::runtime_error(std::string("no table ") + tag);
}

size_t TableStart(const Bytes& face, const char* tag) {
  return GetU32(face, TableRecord(face, tag) + 8);
}

Bytes FaceNamed(const std::u16string& family, const std::u16string& style, uint32_t faceOffset) {
  return Face(NameTable({WindowsName(1, family), WindowsName(2, style)}), faceOffset);
}

Bytes Collection(const std::vector<std::u16string>& families) {
  Bytes file(12 + 4 * families.size(), 0);
  std::copy_n("ttcf", 4, file.begin());
  PutU32(file, 4, 0x00010000);
  PutU32(file, 8, static_cast<uint32_t>(families.size()));
  for (size_t i = 0; i < families.size(); ++i) {
    // The face starts where the file ends now and is built with that offset. With two faces, the
    // header is 20 bytes, the first face sits at 20, and the second at 20 plus the first face's
    // size.
    const auto offset = static_cast<uint32_t>(file.size());
    PutU32(file, 12 + 4 * i, offset);
    const Bytes face = FaceNamed(families[i], u"Regular", offset);
    file.insert(file.end(), face.begin(), face.end());
  }
  return file;
}

namespace {

Bytes Changed(const std::u16string& family, const std::function<void(Bytes&)>& change, const FaceShape& shape = {}) {
  Bytes face = Face(NameTable({WindowsName(1, family)}), 0, shape);
  change(face);
  return face;
}

// Glyph 1 (the square) made a composite of one part: glyph `part`.
void MakeComposite(Bytes& face, uint16_t part) {
  const size_t glyf = TableStart(face, "glyf");
  PutU16(face, glyf, 0xFFFF);                // -1 contours
  PutU16(face, glyf + 10, 0x0002 | 0x0001);  // x and y as 16-bit values, no more parts
  PutU16(face, glyf + 12, part);
  PutU32(face, glyf + 14, 0);
}

}  // namespace

std::vector<HostileFont> HostileFontFiles() {
  // table-past-end claims a 1 GiB 'glyf'; huge-glyph-count puts 65535 glyphs over tables sized for
  // two; glyph-past-end sets loca entry 1 to 0x7FFF, so glyph 1 runs from byte 65534 to 34;
  // contours-past-end gives the square 32767 contours.
  const auto noChange = [](Bytes&) {};
  return {
      {"good.ttf", "Good", Changed(u"Good", noChange), true},
      {"flat.ttf", "Flat", Changed(u"Flat", noChange, {500, 500, 2, 2}), false},  // ascent equals descent
      {"table-past-end.ttf", "PastEnd",
       Changed(u"PastEnd", [](Bytes& b) { PutU32(b, TableRecord(b, "glyf") + 12, 1u << 30); }), false},
      {"huge-glyph-count.ttf", "Many", Changed(u"Many", [](Bytes& b) { PutU16(b, TableStart(b, "maxp") + 4, 65535); }),
       false},
      {"no-metrics.ttf", "NoMetrics", Changed(u"NoMetrics", [](Bytes& b) { PutU16(b, TableStart(b, "hhea") + 34, 0); }),
       false},
      {"empty.ttf", "", {}, false},
      // Past what the scan reads: listed, then refused by the font checks or drawn without the glyph.
      {"map-past-end.ttf", "MapPastEnd",
       Changed(u"MapPastEnd", [](Bytes& b) { PutU32(b, TableStart(b, "cmap") + 8, 0x7FFFFFF0u); }), true},
      {"glyph-past-end.ttf", "GlyphPastEnd",
       Changed(u"GlyphPastEnd", [](Bytes& b) { PutU16(b, TableStart(b, "loca") + 2, 0x7FFF); }), true},
      {"own-part.ttf", "OwnPart", Changed(u"OwnPart", [](Bytes& b) { MakeComposite(b, 1); }), true},
      {"contours-past-end.ttf", "Contours",
       Changed(u"Contours", [](Bytes& b) { PutU16(b, TableStart(b, "glyf"), 0x7FFF); }), true},
  };
}

TempFolder::TempFolder() {
  // mkdtemp rewrites the six X's in place, so pattern must be a writable buffer.
  std::string pattern = (std::filesystem::temp_directory_path() / "zol-text-XXXXXX").string();
  const char* made = mkdtemp(pattern.data());
  if (!made) throw std::runtime_error("cannot create a temporary folder");
  path = made;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

std::string TempFolder::Write(const std::string& relative, const Bytes& bytes) const {
  const auto file = path / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return file.string();
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name(name) {
  // The old value is copied because a later setenv may overwrite the memory getenv points into.
  if (const char* old = std::getenv(name)) {
    hadValue = true;
    previous = old;
  }
  if (value) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

ScopedEnv::~ScopedEnv() {
  if (hadValue) {
    setenv(name.c_str(), previous.c_str(), 1);
  } else {
    unsetenv(name.c_str());
  }
}

}  // namespace texttest
