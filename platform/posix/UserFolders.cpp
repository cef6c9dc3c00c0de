#include "UserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <string_view>
#include <vector>

#include "Environment.h"
#include "FileSystem.h"

namespace platform {
namespace {

// user-dirs.dirs is a few lines long; anything far larger is not that file.
constexpr size_t kMaxUserDirsBytes = 64 * 1024;

std::string HomeFolder() {
  if (auto home = GetEnv("HOME"); home && !home->empty()) return *home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return {};
}

std::string ConfigFolder(const std::string& home) {
  // XDG's base directory rules ignore a relative XDG_CONFIG_HOME.
  if (auto config = GetEnv("XDG_CONFIG_HOME"); config && !config->empty() && config->front() == '/') return *config;
  return home.empty() ? std::string() : home + "/.config";
}

// The value of an XDG_DOCUMENTS_DIR="..." line of user-dirs.dirs: "$HOME/..." or an absolute path,
// backslash escapes removed, a trailing slash dropped. Nothing for a line of another form. The file
// is read as data; nothing in it is expanded or run.
std::optional<std::string> ParseDocumentsLine(std::string_view line, const std::string& home) {
  auto skipBlanks = [&] {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  };
  skipBlanks();
  constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR";
  if (line.substr(0, kKey.size()) != kKey) return std::nullopt;
  line.remove_prefix(kKey.size());
  skipBlanks();
  if (line.empty() || line.front() != '=') return std::nullopt;
  line.remove_prefix(1);
  skipBlanks();
  if (line.empty() || line.front() != '"') return std::nullopt;
  line.remove_prefix(1);
  bool relative = false;
  if (line.substr(0, 5) == "$HOME") {
    relative = true;
    line.remove_prefix(5);
  } else if (line.empty() || line.front() != '/') {
    return std::nullopt;
  }
  std::string path;
  for (size_t i = 0; i < line.size() && line[i] != '"'; ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) ++i;
    path += line[i];
  }
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  if (!relative) return path;
  if (home.empty()) return std::nullopt;
  return home + path;
}

}  // namespace

std::string DocumentsFolder() {
  const std::string home = HomeFolder();
  std::optional<std::string> documents;
  const std::string config = ConfigFolder(home);
  if (!config.empty()) {
    if (auto bytes = ReadRegularFile(config + "/user-dirs.dirs", kMaxUserDirsBytes)) {
      const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
      size_t start = 0;
      while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        // The last matching line wins, as desktops read the file.
        if (auto value = ParseDocumentsLine(text.substr(start, end - start), home)) documents = value;
        start = end + 1;
      }
    }
  }
  if (documents && !documents->empty()) return *documents;
  return home.empty() ? std::string() : home + "/Documents";
}

}  // namespace platform
