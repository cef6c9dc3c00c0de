/*
 * Creates, lists and removes a per-process scratch folder under gtest's temporary directory, and
 * finds a folder the process cannot write to. ReadOnlyFolder checks writability by really trying
 * to create a file, so its answer holds even when permission bits do not bind the process.
 */
#include "ScratchFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

namespace zoltest {
namespace fs = std::filesystem;

// Each test runs in its own process, several at once: the process id keeps their folders apart.
ScratchFolder::ScratchFolder(const std::string& name)
    : root(testing::TempDir() + "zol_" + name + "_" + std::to_string(getpid())) {
  // Clears anything left under the same name, so the folder starts empty.
  fs::remove_all(root);
  fs::create_directories(root);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // Gives the owner full rights back on the root and its direct subfolders first, because entries
  // cannot be removed from a folder without write permission, such as the one ReadOnlyFolder
  // makes. The error_code overloads keep the destructor from throwing.
  fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (const auto& entry : fs::directory_iterator(root, ignored))
    if (entry.is_directory()) fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(root, ignored);
}

std::string ScratchFolder::Path(const std::string& file) const {
  return file.empty() ? root : root + "/" + file;
}

std::vector<std::string> ScratchFolder::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(root)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

bool TakesNewFiles(const std::string& folder) {
  const std::string probe = folder + "/.zol_write_probe";
  // O_EXCL makes creation fail when the file already exists, so success proves that a new file was
  // made here.
  const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  close(fd);
  unlink(probe.c_str());
  return true;
}

}  // namespace

std::string ReadOnlyFolder(const ScratchFolder& scratch) {
  const std::string folder = scratch.Path("read_only");
  fs::create_directory(folder);
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  // Root ignores the permission bits just set, so /sys is tried as a second choice. An empty
  // result tells the caller that no such folder exists.
  if (!TakesNewFiles(folder)) return folder;
  if (fs::is_directory("/sys") && !TakesNewFiles("/sys")) return "/sys";
  return "";
}

}  // namespace zoltest
