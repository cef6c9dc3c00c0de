#pragma once
// Random access to the bytes of a font file, on disk or in memory.
#include <cstdint>
#include <span>
#include <string>

#include "ReadOnlyFile.h"

namespace text {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t Size() = 0;
  // Fills out with out.size() bytes from offset; false when fewer bytes are there.
  virtual bool ReadAt(uint64_t offset, std::span<uint8_t> out) = 0;
};

// A regular file on disk (pipes, devices and folders are never opened); Size() is 0 and every
// read fails when it cannot be opened.
class FileByteSource : public ByteSource {
 public:
  explicit FileByteSource(const std::string& path) : file(path) {}
  bool IsOpen() const { return file.IsOpen(); }
  uint64_t Size() override { return file.Size(); }
  bool ReadAt(uint64_t offset, std::span<uint8_t> out) override { return file.ReadAt(offset, out.data(), out.size()); }

 private:
  platform::ReadOnlyFile file;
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

}  // namespace text
