#pragma once
// The faces of a TrueType/OpenType file or collection and their display names, read from the file
// header, the collection's offset list, the table directory and the 'name' table only.
#include <cstdint>
#include <fstream>
#include <span>
#include <string>
#include <vector>

namespace text {

constexpr uint64_t kMaxFontFileBytes = 64ull << 20;
constexpr uint32_t kMaxCollectionFaces = 8;
constexpr uint16_t kMaxFaceTables = 80;
constexpr uint32_t kMaxNameTableBytes = 1u << 20;

// Random access to a font file's bytes.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t Size() = 0;
  // Fills out with out.size() bytes from offset; false on a failed seek or a short read.
  virtual bool ReadAt(uint64_t offset, std::span<uint8_t> out) = 0;
};

// A file on disk; Size() is 0 and every read fails when it cannot be opened.
class FileByteSource : public ByteSource {
 public:
  explicit FileByteSource(const std::string& path);
  bool IsOpen() const { return file.is_open(); }
  uint64_t Size() override;
  bool ReadAt(uint64_t offset, std::span<uint8_t> out) override;

 private:
  std::ifstream file;
};

// Bytes already in memory.
class MemoryByteSource : public ByteSource {
 public:
  explicit MemoryByteSource(std::span<const uint8_t> bytes) : bytes(bytes) {}
  uint64_t Size() override { return bytes.size(); }
  bool ReadAt(uint64_t offset, std::span<uint8_t> out) override;

 private:
  std::span<const uint8_t> bytes;
};

struct NamedFace {
  int32_t faceIndex;
  std::string name;
};

// The named faces of a font file, in face order: up to 8 of a collection, one otherwise. Files over
// 64 MiB and faces whose headers or names are malformed contribute nothing.
std::vector<NamedFace> listNamedFaces(ByteSource& file);

}  // namespace text
