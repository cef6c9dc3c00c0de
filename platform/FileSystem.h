#pragma once
// Folder enumeration and path joining, the file-system calls that differ between operating systems.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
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

// folder + the system's path separator + name.
std::string JoinPath(const std::string& folder, const std::string& name);

}  // namespace platform
