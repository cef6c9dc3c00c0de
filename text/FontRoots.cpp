/*
 * Builds the list of font folders to scan from environment variables and fixed paths, placing the
 * system folders first and the user folders after them.
 */
#include "FontRoots.h"

#include "Environment.h"
#include "FileSystem.h"

namespace text {
namespace {

std::string Join(std::string path, std::initializer_list<const char*> parts) {
  for (const char* part : parts) path = platform::JoinPath(path, part);
  return path;
}

void AddSystemRoots(std::vector<std::string>& roots) {
  if (const auto windows = platform::GetEnv("WINDIR")) {
    roots.push_back(Join(*windows, {"Fonts"}));
    // When WINDIR is set, the fixed fallback folders are not added.
    return;
  }
#ifdef _WIN32
  roots.push_back("C:\\Windows\\Fonts");
#else
  roots.push_back("/usr/share/fonts");
  roots.push_back("/usr/local/share/fonts");
#endif
}

void AddUserRoots(std::vector<std::string>& roots) {
  if (const auto local = platform::GetEnv("LOCALAPPDATA")) {
    roots.push_back(Join(*local, {"Microsoft", "Windows", "Fonts"}));
  }
#ifndef _WIN32
  // An empty HOME adds no user folders.
  if (const auto home = platform::GetEnv("HOME"); home && !home->empty()) {
    roots.push_back(Join(*home, {".local", "share", "fonts"}));
    roots.push_back(Join(*home, {".fonts"}));
  }
#endif
}

}  // namespace

std::vector<std::string> defaultFontRoots() {
  std::vector<std::string> roots;
  AddSystemRoots(roots);
  AddUserRoots(roots);
  return roots;
}

}  // namespace text
