#include "ReadOnlyFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

ReadOnlyFile::ReadOnlyFile(const std::string& path) {
  // Non-blocking, so that a pipe cannot hold the caller in open(); the type is then checked on
  // what was actually opened, not on the name, which another program could change in between.
  descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return;
  struct stat info {};
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
    close(descriptor);
    descriptor = -1;
    return;
  }
  size = static_cast<uint64_t>(info.st_size);
}

ReadOnlyFile::~ReadOnlyFile() {
  if (descriptor >= 0) close(descriptor);
}

bool ReadOnlyFile::ReadAt(uint64_t offset, void* out, size_t bytes) const {
  if (descriptor < 0 || offset > size || size - offset < bytes) return false;
  auto* target = static_cast<unsigned char*>(out);
  size_t done = 0;
  while (done < bytes) {
    const ssize_t n = pread(descriptor, target + done, bytes - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::optional<FolderIdentity> IdentifyFolder(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
  return FolderIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

}  // namespace platform
