#include "FontFileFaces.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "BigEndian.h"
#include "FontNameTable.h"

namespace text {
namespace {

constexpr size_t kHeaderSize = 12;
constexpr size_t kTableRecordSize = 16;

// Offsets of the faces' table directories: the collection's list, or the file start.
std::vector<uint32_t> FaceOffsets(ByteSource& file, const std::array<uint8_t, kHeaderSize>& header) {
  if (std::memcmp(header.data(), "ttcf", 4) != 0) return {0};
  const uint32_t count = std::min(ReadU32(header.data() + 8), kMaxCollectionFaces);
  std::vector<uint8_t> raw(count * 4u);
  if (!file.ReadAt(kHeaderSize, raw)) return {};
  std::vector<uint32_t> offsets(count);
  for (uint32_t i = 0; i < count; ++i) offsets[i] = ReadU32(raw.data() + i * 4);
  return offsets;
}

struct TableLocation {
  uint32_t offset;
  uint32_t length;
};

// The face's 'name' table record; the last one counts when several carry the tag.
std::optional<TableLocation> FindNameTable(ByteSource& file, uint32_t faceOffset) {
  std::array<uint8_t, kHeaderSize> directory;
  if (!file.ReadAt(faceOffset, directory)) return std::nullopt;
  const uint16_t tables = ReadU16(directory.data() + 4);
  if (tables < 1 || tables > kMaxFaceTables) return std::nullopt;
  std::vector<uint8_t> records(tables * kTableRecordSize);
  if (!file.ReadAt(uint64_t{faceOffset} + kHeaderSize, records)) return std::nullopt;
  std::optional<TableLocation> found;
  for (size_t at = 0; at < records.size(); at += kTableRecordSize) {
    if (std::memcmp(records.data() + at, "name", 4) == 0) {
      found = TableLocation{ReadU32(records.data() + at + 8), ReadU32(records.data() + at + 12)};
    }
  }
  if (!found || found->length < 1 || found->length > kMaxNameTableBytes) return std::nullopt;
  return found;
}

std::string FaceName(ByteSource& file, uint32_t faceOffset) {
  const auto location = FindNameTable(file, faceOffset);
  if (!location) return {};
  std::vector<uint8_t> table(location->length);
  if (!file.ReadAt(location->offset, table)) return {};
  return readFaceName(table);
}

}  // namespace

FileByteSource::FileByteSource(const std::string& path) : file(path, std::ios::binary) {}

uint64_t FileByteSource::Size() {
  if (!file.is_open() || !file.seekg(0, std::ios::end)) return 0;
  const auto end = file.tellg();
  return end < 0 ? 0 : static_cast<uint64_t>(end);
}

bool FileByteSource::ReadAt(uint64_t offset, std::span<uint8_t> out) {
  file.clear();
  if (!file.seekg(static_cast<std::streamoff>(offset))) return false;
  file.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
  return file.gcount() == static_cast<std::streamsize>(out.size());
}

bool MemoryByteSource::ReadAt(uint64_t offset, std::span<uint8_t> out) {
  if (offset > bytes.size() || bytes.size() - offset < out.size()) return false;
  std::copy_n(bytes.begin() + static_cast<ptrdiff_t>(offset), out.size(), out.begin());
  return true;
}

std::vector<NamedFace> listNamedFaces(ByteSource& file) {
  if (file.Size() > kMaxFontFileBytes) return {};
  std::array<uint8_t, kHeaderSize> header;
  if (!file.ReadAt(0, header)) return {};
  std::vector<NamedFace> faces;
  const auto offsets = FaceOffsets(file, header);
  for (size_t i = 0; i < offsets.size(); ++i) {
    std::string name = FaceName(file, offsets[i]);
    if (!name.empty()) faces.push_back({static_cast<int32_t>(i), std::move(name)});
  }
  return faces;
}

}  // namespace text
