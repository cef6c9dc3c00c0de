/*
 * Lists the named faces of a font file. It reads the 12-byte header, takes the face directory
 * offsets from a "ttcf" collection's list (capped at kMaxCollectionFaces) or else uses offset 0,
 * and for each offset reads the table directory, runs checkFaceHeaders and decodes the 'name'
 * table. A face whose name comes back empty is dropped, but the others keep their position in the
 * offset list as their face index. MemoryByteSource::ReadAt serves the same reads from a byte
 * buffer.
 */
#include "FontFileFaces.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "BigEndian.h"
#include "FontFaceCheck.h"
#include "FontNameTable.h"
#include "SfntDirectory.h"

namespace text {
namespace {

constexpr size_t kHeaderSize = 12;

// Offsets of the faces' table directories: the collection's list, or the file start.
std::vector<uint32_t> FaceOffsets(ByteSource& file, const std::array<uint8_t, kHeaderSize>& header) {
  if (std::memcmp(header.data(), "ttcf", 4) != 0) return {0};
  // The cap keeps the read small whatever the header claims: a count of 1000 reads 8 offsets, 32
  // bytes.
  const uint32_t count = std::min(ReadU32(header.data() + 8), kMaxCollectionFaces);
  std::vector<uint8_t> raw(count * 4u);
  // An offset list that cannot be read whole yields no faces at all.
  if (!file.ReadAt(kHeaderSize, raw)) return {};
  std::vector<uint32_t> offsets(count);
  for (uint32_t i = 0; i < count; ++i) offsets[i] = ReadU32(raw.data() + i * 4);
  return offsets;
}

// The display name of a face that stb_truetype could open; empty otherwise.
std::string FaceName(ByteSource& file, uint32_t faceOffset) {
  const auto directory = SfntDirectory::Read(file, faceOffset);
  if (!directory || !checkFaceHeaders(file, faceOffset)) return {};
  // The last 'name' record counts when several carry the tag.
  const auto location = directory->FindLast("name");
  // These bounds also limit the allocation below to kMaxNameTableBytes.
  if (!location || location->length < 1 || location->length > kMaxNameTableBytes) return {};
  std::vector<uint8_t> table(location->length);
  if (!file.ReadAt(location->offset, table)) return {};
  return readFaceName(table);
}

}  // namespace

bool MemoryByteSource::ReadAt(uint64_t offset, std::span<uint8_t> out) {
  // Subtracting instead of adding keeps offset plus size from overflowing: with 100 bytes, offset
  // 90 and 16 wanted, 100 - 90 = 10 < 16 fails.
  if (offset > bytes.size() || bytes.size() - offset < out.size()) return false;
  std::copy_n(bytes.begin() + static_cast<ptrdiff_t>(offset), out.size(), out.begin());
  return true;
}

std::vector<NamedFace> listNamedFaces(ByteSource& file) {
  if (!FontFileSizeAllowed(file.Size())) return {};
  std::array<uint8_t, kHeaderSize> header;
  if (!file.ReadAt(0, header)) return {};
  std::vector<NamedFace> faces;
  const auto offsets = FaceOffsets(file, header);
  for (size_t i = 0; i < offsets.size(); ++i) {
    std::string name = FaceName(file, offsets[i]);
    // i is the position in the collection, so a skipped face leaves a gap in the indices rather
    // than shifting later ones.
    if (!name.empty()) faces.push_back({static_cast<int32_t>(i), std::move(name)});
  }
  return faces;
}

}  // namespace text
