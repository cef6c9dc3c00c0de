#pragma once
// A file that appears under its name only when it is complete. It is written under a temporary
// name in the same folder and renamed over the final name at the end, so a failed or cut-short
// write never leaves a file that looks finished. A name that is a device or a pipe (/dev/null,
// /dev/stdout) is written by copying the finished temporary file into it, every write checked.
#include <cstddef>
#include <string>

namespace zolfx {

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Checks that `path` can be written (its folder exists and takes new files, it is not a folder)
  // and makes the empty temporary file. False with `error` set ("cannot write ...") otherwise.
  bool Prepare(const std::string& path, std::string& error);
  bool Prepared() const { return !temp.empty(); }
  const std::string& Path() const { return path; }
  // Where the content goes until Commit.
  const std::string& TempPath() const { return temp; }

  // Replaces the temporary file's content with `size` bytes, every write checked.
  bool Write(const void* data, size_t size, std::string& error);
  // Puts the finished temporary file under the final name. On failure the temporary file is
  // removed and the final name left as it was.
  bool Commit(std::string& error);
  // Removes the temporary file; the final name is left as it was.
  void Discard();

 private:
  bool CopyIntoDevice(std::string& error) const;

  std::string path;       // as the user named it
  std::string finalPath;  // the file that is replaced (a link resolved)
  std::string temp;
  bool device = false;
};

// Writes `size` bytes to `path` through an OutputFile, checking every write.
bool WriteFileSafely(const std::string& path, const void* data, size_t size, std::string& error);

}  // namespace zolfx
