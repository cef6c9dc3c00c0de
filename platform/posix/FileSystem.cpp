#include "FileSystem.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

namespace platform {
namespace {

bool IsDotEntry(const char* name) {
  return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// d_type answers without a system call on most file systems; links and file systems that do not
// fill it in need a stat, which follows links the way a directory walk by a user would.
bool IsDirectory(const std::string& folder, const dirent& entry) {
  if (entry.d_type == DT_DIR) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat info {};
  if (stat(JoinPath(folder, entry.d_name).c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode);
}

}  // namespace

std::optional<std::vector<DirectoryEntry>> ListDirectory(const std::string& folder, size_t maxEntries) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), &closedir);
  if (!dir) return std::nullopt;
  std::vector<DirectoryEntry> entries;
  while (entries.size() < maxEntries) {
    const dirent* entry = readdir(dir.get());
    if (!entry) break;
    if (IsDotEntry(entry->d_name)) continue;
    entries.push_back({entry->d_name, IsDirectory(folder, *entry)});
  }
  return entries;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

}  // namespace platform
