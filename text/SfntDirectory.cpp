/*
 * Reads and searches the table directory of one sfnt face. Read copies the 12-byte header and then
 * count records of 16 bytes each from faceOffset, and rejects the whole directory if any listed
 * table reaches past the file end. Find and FindLast scan the same records in file order from
 * opposite ends.
 */
#include "SfntDirectory.h"

#include <algorithm>

#include "BigEndian.h"
#include "FontLimits.h"

namespace text {
namespace {

constexpr size_t kHeaderSize = 12;
constexpr size_t kRecordSize = 16;

bool HasTag(const std::array<char, 4>& tag, std::string_view wanted) {
  return wanted.size() == 4 && std::equal(tag.begin(), tag.end(), wanted.begin());
}

}  // namespace

std::optional<SfntDirectory> SfntDirectory::Read(ByteSource& file, uint32_t faceOffset) {
  std::array<uint8_t, kHeaderSize> header;
  if (!file.ReadAt(faceOffset, header)) return std::nullopt;
  const uint16_t count = ReadU16(header.data() + 4);
  // The table count sits at byte 4 of the header; zero or more than kMaxFaceTables rejects the
  // face before any record memory is allocated.
  if (count < 1 || count > kMaxFaceTables) return std::nullopt;
  std::vector<uint8_t> raw(count * kRecordSize);
  // Widened to 64 bits so a faceOffset near the top of the 32-bit range cannot wrap around.
  if (!file.ReadAt(uint64_t{faceOffset} + kHeaderSize, raw)) return std::nullopt;
  const uint64_t fileSize = file.Size();
  SfntDirectory directory;
  directory.records.reserve(count);
  for (size_t at = 0; at < raw.size(); at += kRecordSize) {
    Record r;
    std::copy_n(raw.begin() + static_cast<ptrdiff_t>(at), 4, r.tag.begin());
    // Bytes 4 to 7 of each record are skipped; the offset is bytes 8 to 11 and the length bytes 12
    // to 15.
    r.table = {ReadU32(raw.data() + at + 8), ReadU32(raw.data() + at + 12)};
    // Summed in 64 bits, so offset 0xFFFFFFF0 with length 0x20 fails instead of wrapping to a
    // small value.
    if (uint64_t{r.table.offset} + r.table.length > fileSize) return std::nullopt;
    directory.records.push_back(r);
  }
  return directory;
}

// Returns at the first tag match even when its offset is 0, so a later table with the same tag is
// never reached.
std::optional<SfntTable> SfntDirectory::Find(std::string_view tag) const {
  for (const Record& r : records)
    if (HasTag(r.tag, tag)) return r.table.offset ? std::optional<SfntTable>(r.table) : std::nullopt;
  return std::nullopt;
}

// Unlike Find, a match at offset 0 comes back as a table.
std::optional<SfntTable> SfntDirectory::FindLast(std::string_view tag) const {
  for (auto r = records.rbegin(); r != records.rend(); ++r)
    if (HasTag(r->tag, tag)) return r->table;
  return std::nullopt;
}

}  // namespace text
