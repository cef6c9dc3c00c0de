/*
 * Implements OutputFile. Prepare checks the target and creates an empty hidden temporary file,
 * Write replaces its content, and Commit either renames it over the target or, for a device or
 * pipe, copies it in. Discard removes the temporary file, and Commit, a new Prepare and the
 * destructor all call it, so the file never outlives the object. The calls must go Prepare, then
 * Write, then Commit; WriteFileSafely runs all three.
 */
#include "OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace zolfx {
namespace {

std::string Reason() {
  return std::strerror(errno);
}

// New files get the permissions the user's umask allows, as files made with fopen do (mkstemp
// would leave them readable by the owner alone).
mode_t NewFileMode() {
  static const mode_t mode = [] {
    // umask can only be read by setting it, so it is set to 0 and put straight back; the static
    // computes this once.
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  return mode;
}

std::string FolderOf(const std::string& path) {
  // 'a/b' gives 'a', '/b' gives '/', and a bare 'b' gives '.'.
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string TempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? tmp : "/tmp";
}

bool WriteAll(int fd, const unsigned char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    // A write interrupted by a signal is retried, and a short write continues from where it
    // stopped; a write of 0 bytes counts as failure so the loop cannot spin.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

OutputFile::~OutputFile() {
  Discard();
}

bool OutputFile::Prepare(const std::string& requested, std::string& error) {
  Discard();
  path = requested;
  device = false;
  auto fail = [&](const std::string& why) {
    error = "cannot write " + path + ": " + why;
    return false;
  };
  if (path.empty()) return fail("no file name");
  if (path.back() == '/') return fail("it is a folder");
  std::string target = path;
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return fail("it is a folder");
    // Anything that exists and is not a regular file, such as a pipe or character device, is
    // written by copying.
    device = !S_ISREG(st.st_mode);
    // A link to a file: the file it points to is replaced, not the link.
    char resolved[PATH_MAX];
    if (!device && realpath(path.c_str(), resolved)) target = resolved;
  } else if (errno != ENOENT) {
    return fail(Reason());
  }
  // A device's temporary file goes in TMPDIR or /tmp, since the device's own folder need not take
  // new files.
  const std::string folder = device ? TempFolder() : FolderOf(target);
  if (!device) {
    struct stat fs {};
    if (stat(folder.c_str(), &fs) != 0) return fail("folder " + folder + " does not exist");
    if (!S_ISDIR(fs.st_mode)) return fail(folder + " is not a folder");
  }
  // The temporary name is hidden by a leading dot and keeps at most 200 characters of the base
  // name; mkstemp replaces the six X's.
  std::string name = "." + BaseName(target).substr(0, 200) + ".XXXXXX";
  std::vector<char> pattern(folder.begin(), folder.end());
  if (folder.back() != '/') pattern.push_back('/');
  pattern.insert(pattern.end(), name.begin(), name.end());
  pattern.push_back('\0');
  const int fd = mkstemp(pattern.data());
  if (fd < 0) return fail("folder " + folder + " takes no new files (" + Reason() + ")");
  fchmod(fd, NewFileMode());
  // The descriptor is closed here, and each Write opens the file again by name.
  close(fd);
  temp = pattern.data();
  finalPath = target;
  return true;
}

bool OutputFile::CopyIntoDevice(std::string& error) const {
  const int in = open(temp.c_str(), O_RDONLY | O_CLOEXEC);
  // The target is opened without O_CREAT or O_TRUNC, so it must already exist.
  const int out = open(finalPath.c_str(), O_WRONLY | O_CLOEXEC);
  bool ok = in >= 0 && out >= 0;
  std::vector<unsigned char> buffer(1 << 16);
  while (ok) {
    const ssize_t n = read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    ok = WriteAll(out, buffer.data(), static_cast<size_t>(n));
  }
  if (!ok) error = "cannot write " + path + ": " + Reason();
  if (in >= 0) close(in);
  // A close failure is reported only when nothing failed before it, so the first error is the one
  // kept.
  if (out >= 0 && close(out) != 0 && ok) {
    error = "cannot write " + path + ": " + Reason();
    ok = false;
  }
  return ok;
}

bool OutputFile::Commit(std::string& error) {
  if (!Prepared()) {
    error = "cannot write " + path + ": nothing was prepared";
    return false;
  }
  bool ok = true;
  if (device) {
    ok = CopyIntoDevice(error);
  } else {
    // The content reaches the disk before the name does, so a crash cannot leave a named, empty file.
    const int fd = open(temp.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      fsync(fd);
      close(fd);
    }
    if (rename(temp.c_str(), finalPath.c_str()) != 0) {
      error = "cannot write " + path + ": " + Reason();
      ok = false;
    } else {
      // Clearing temp after the rename stops the Discard below from unlinking the file just put in
      // place.
      temp.clear();
    }
  }
  Discard();
  return ok;
}

void OutputFile::Discard() {
  if (!temp.empty()) unlink(temp.c_str());
  temp.clear();
}

bool OutputFile::Write(const void* data, size_t size, std::string& error) {
  // O_TRUNC makes a second Write replace the content rather than extend it.
  const int fd = Prepared() ? open(temp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC) : -1;
  bool ok = fd >= 0 && WriteAll(fd, static_cast<const unsigned char*>(data), size);
  if (fd >= 0 && close(fd) != 0) ok = false;
  if (!ok) error = "cannot write " + path + ": " + (Prepared() ? Reason() : "nothing was prepared");
  return ok;
}

bool WriteFileSafely(const std::string& path, const void* data, size_t size, std::string& error) {
  OutputFile file;
  return file.Prepare(path, error) && file.Write(data, size, error) && file.Commit(error);
}

}  // namespace zolfx
