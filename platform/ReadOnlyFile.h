#pragma once
// A regular file opened for reading at any offset. Opening never waits: a pipe, device or folder
// named like a file is refused, as is anything that is not a regular file when it is opened.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(const std::string& path);
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  bool IsOpen() const { return descriptor >= 0; }
  // The size when it was opened; 0 when it is not open.
  uint64_t Size() const { return size; }
  // Fills bytes from offset; false when the file is not open or fewer bytes are there.
  bool ReadAt(uint64_t offset, void* out, size_t bytes) const;

 private:
  int descriptor = -1;
  uint64_t size = 0;
};

// What tells one folder from another however it is reached (device and index number), so that a
// walk through links can recognise a folder it has already been in.
struct FolderIdentity {
  uint64_t device = 0;
  uint64_t index = 0;
  bool operator<(const FolderIdentity& other) const {
    return device != other.device ? device < other.device : index < other.index;
  }
};

// The identity of the folder a path leads to (links followed); nothing when it is not a folder.
std::optional<FolderIdentity> IdentifyFolder(const std::string& path);

}  // namespace platform
