#pragma once
// A fresh, empty folder for one test's files, removed when the test ends.
#include <string>
#include <vector>

namespace zoltest {

class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& name);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // `file` inside the folder; the folder itself for "".
  std::string Path(const std::string& file) const;
  // The names in the folder, hidden ones included, sorted.
  std::vector<std::string> Names() const;

 private:
  std::string root;
};

// A folder this process cannot make files in: a read-only folder inside `scratch`, or /sys when
// the process runs as root (which writes into read-only folders). Empty when there is none.
std::string ReadOnlyFolder(const ScratchFolder& scratch);

}  // namespace zoltest
