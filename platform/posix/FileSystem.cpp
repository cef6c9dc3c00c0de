/*
 * POSIX versions of folder listing, file status, whole-file reads, appends and path joining. Reads
 * and appends open non-blocking and loop over partial transfers, retrying when interrupted by a
 * signal. FileDescriptor and a unique_ptr with closedir close what was opened on every return
 * path.
 */
#include "FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "Paths.h"

namespace platform {
namespace {

// Matches only "." and ".." exactly; names such as ".hidden" or "..x" pass.
bool IsDotEntry(const char* name) {
  return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// d_type answers without a system call on most file systems; links and file systems that do not
// fill it in need a stat, which follows links the way a directory walk by a user would.
bool IsDirectory(const std::string& folder, const dirent& entry) {
  if (entry.d_type == DT_DIR) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat info {};
  // A broken link or any failed stat counts as not a folder.
  if (stat(JoinPath(folder, entry.d_name).c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode);
}

// Closes a descriptor when it goes out of scope.
class FileDescriptor {
 public:
  // Takes ownership; a negative descriptor means nothing to close.
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  // Copying is deleted so one descriptor is never closed twice.
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

}  // namespace

std::optional<FileStatus> StatPath(const std::string& path) {
  struct stat info {};
  // An empty path is refused before stat, which follows links.
  if (path.empty() || stat(toWidePath(path).c_str(), &info) != 0) return std::nullopt;
  return FileStatus{static_cast<int64_t>(info.st_mtime), static_cast<int64_t>(info.st_size)};
}

std::optional<std::vector<uint8_t>> ReadRegularFile(const std::string& path, size_t maxBytes) {
  if (path.empty()) return std::nullopt;
  // Non-blocking, so that a pipe named like a picture cannot stall the caller in open().
  FileDescriptor fd(open(toWidePath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (!fd.valid() || fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  // Empty files are rejected as well as oversized ones.
  if (info.st_size < 1 || static_cast<uint64_t>(info.st_size) > maxBytes) return std::nullopt;
  std::vector<uint8_t> bytes(static_cast<size_t>(info.st_size));
  size_t got = 0;
  while (got < bytes.size()) {
    // read may return fewer bytes than asked, so the loop continues from `got`.
    const ssize_t n = read(fd.get(), bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    // End of file before the fstat size, e.g. a file that shrank, fails the whole read.
    if (n <= 0) return std::nullopt;
    got += static_cast<size_t>(n);
  }
  return bytes;
}

bool AppendToFile(const std::string& path, std::string_view bytes) {
  // Mode 0644 applies only when the file is created, after the process umask.
  FileDescriptor fd(open(toWidePath(path).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644));
  if (!fd.valid()) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as failure so the loop cannot spin.
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::optional<std::vector<DirectoryEntry>> ListDirectory(const std::string& folder, size_t maxEntries) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), &closedir);
  if (!dir) return std::nullopt;
  std::vector<DirectoryEntry> entries;
  // The limit is checked before each readdir; dot entries do not count toward it.
  while (entries.size() < maxEntries) {
    const dirent* entry = readdir(dir.get());
    if (!entry) break;
    if (IsDotEntry(entry->d_name)) continue;
    // IsDirectory may stat the entry, following a link.
    entries.push_back({entry->d_name, IsDirectory(folder, *entry)});
  }
  return entries;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  // No second slash is added after one already there; an empty folder gives "/" + name.
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

}  // namespace platform
