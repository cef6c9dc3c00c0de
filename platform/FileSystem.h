#pragma once
// Folder enumeration, file status, whole-file reads, appends and path joining: the file-system
// calls that differ between operating systems. Paths are UTF-8.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct DirectoryEntry {
  std::string name;  // the entry's own name, without the folder
  bool isDirectory = false;
};

// The entries of a folder in the order the system reports them, without "." and "..", at most
// maxEntries of them. A link is reported as what it points to. Nothing when the folder cannot be
// opened.
std::optional<std::vector<DirectoryEntry>> ListDirectory(const std::string& folder, size_t maxEntries = SIZE_MAX);

struct FileStatus {
  int64_t modifiedSeconds = 0;
  int64_t size = 0;
};

// The status of whatever the path names (a link is followed); nothing when it cannot be read.
std::optional<FileStatus> StatPath(const std::string& path);

// The whole content of a regular file of 1 to maxBytes bytes. Nothing for anything else: a missing
// or unreadable file, a folder, a pipe or device (never waited on), a size out of range, a short read.
std::optional<std::vector<uint8_t>> ReadRegularFile(const std::string& path, size_t maxBytes);

// Appends the bytes unchanged to a file, creating it when missing; false when it cannot be opened
// or written. A pipe without a reader is not waited for.
bool AppendToFile(const std::string& path, std::string_view bytes);

// folder + the system's path separator + name.
std::string JoinPath(const std::string& folder, const std::string& name);

}  // namespace platform
