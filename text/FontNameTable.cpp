/*
 * Turns a face's 'name' table into a display name. Each record's name ID picks one of four slots
 * (family, subfamily, typographic family, typographic subfamily); its string is decoded by
 * platform and scored, and each slot keeps its best non-empty string. ComposeDisplayName then
 * joins family and style.
 */
#include "FontNameTable.h"

#include <array>
#include <string_view>

#include "BigEndian.h"

namespace text {
namespace {

constexpr size_t kRecordsStart = 6;
constexpr size_t kRecordSize = 12;
// A 6-byte header plus one 12-byte record.
constexpr size_t kMinimumTableSize = 18;

enum NameId : uint16_t { kFamily = 1, kSubfamily = 2, kTypographicFamily = 16, kTypographicSubfamily = 17 };
enum Platform : uint16_t { kUnicode = 0, kMacintosh = 1, kWindows = 3 };
constexpr uint16_t kMacRoman = 0;
constexpr uint16_t kEnglishUnitedStates = 0x0409;

struct NameRecord {
  uint16_t platform, encoding, language, nameId, length, offset;
};

NameRecord ReadRecord(const uint8_t* p) {
  return {ReadU16(p), ReadU16(p + 2), ReadU16(p + 4), ReadU16(p + 6), ReadU16(p + 8), ReadU16(p + 10)};
}

// Each UTF-16 unit on its own (surrogate halves are not paired), as 1 to 3 UTF-8 bytes.
void AppendUtf8(std::string& out, uint32_t unit) {
  if (unit < 0x80) {
    out += static_cast<char>(unit);
  } else if (unit < 0x800) {
    // Two-byte form: 0x00E9 becomes 0xC3 0xA9.
    out += static_cast<char>(0xC0 | (unit >> 6));
    out += static_cast<char>(0x80 | (unit & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (unit >> 12));
    out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (unit & 0x3F));
  }
}

std::string DecodeUtf16BigEndian(const uint8_t* p, size_t length) {
  std::string out;
  // An odd trailing byte is dropped: a length of 5 gives two units.
  for (size_t i = 0; i + 1 < length; i += 2) AppendUtf8(out, ReadU16(p + i));
  return out;
}

std::string DecodeMacRoman(const uint8_t* p, size_t length) {
  std::string out;
  // Bytes above 0x7F become '?', so only ASCII survives.
  for (size_t i = 0; i < length; ++i) out += p[i] < 0x80 ? static_cast<char>(p[i]) : '?';
  return out;
}

struct ScoredName {
  std::string text;
  int score = 0;
};

// Windows US English beats other Unicode and Windows names, which beat Macintosh Roman; other
// platforms and encodings do not count (score 0).
ScoredName DecodeRecord(const NameRecord& r, const uint8_t* string) {
  if (r.platform == kUnicode || r.platform == kWindows) {
    const bool usEnglish = r.platform == kWindows && r.language == kEnglishUnitedStates;
    return {DecodeUtf16BigEndian(string, r.length), usEnglish ? 3 : 2};
  }
  if (r.platform == kMacintosh && r.encoding == kMacRoman && r.length > 0) return {DecodeMacRoman(string, r.length), 1};
  return {};
}

int Slot(uint16_t nameId) {
  switch (nameId) {
    case kFamily:
      return 0;
    case kSubfamily:
      return 1;
    case kTypographicFamily:
      return 2;
    case kTypographicSubfamily:
      return 3;
    default:
      return -1;
  }
}

std::string ComposeDisplayName(const std::array<ScoredName, 4>& kept) {
  // A typographic name, when present, takes precedence over the plain family or subfamily.
  const std::string& family = kept[2].text.empty() ? kept[0].text : kept[2].text;
  const std::string& style = kept[3].text.empty() ? kept[1].text : kept[3].text;
  if (family.empty() || family[0] == '.') return {};
  if (style.empty() || style == "Regular" || style == "Book") return family;
  return family + " " + style;
}

}  // namespace

std::string readFaceName(std::span<const uint8_t> table) {
  if (table.size() < kMinimumTableSize) return {};
  const uint16_t count = ReadU16(table.data() + 2);
  // String offsets in records are relative to this storage start.
  const size_t storage = ReadU16(table.data() + 4);
  std::array<ScoredName, 4> kept;
  for (size_t i = 0; i < count; ++i) {
    const size_t at = kRecordsStart + i * kRecordSize;
    // Later records lie further out, so the walk stops at the first one past the end.
    if (at + kRecordSize > table.size()) break;
    const NameRecord record = ReadRecord(table.data() + at);
    const int slot = Slot(record.nameId);
    // Each term is 16-bit, so the sum stays under 196606 and cannot overflow size_t.
    if (slot < 0 || storage + record.offset + record.length > table.size()) continue;
    ScoredName name = DecodeRecord(record, table.data() + storage + record.offset);
    // The strict comparison keeps the first string of a given score; a later US English Windows
    // name (3) still replaces an earlier Unicode one (2).
    if (!name.text.empty() && name.score > kept[slot].score) kept[slot] = std::move(name);
  }
  return ComposeDisplayName(kept);
}

}  // namespace text
