/*
 * Builds the ZolFX folders to probe and a stamp for noticing file changes. buildBrandFolders only
 * joins strings from a documents path and an injected environment reader; brandFolders caches its
 * result under a mutex and returns copies.
 */
#include "BrandFolders.h"

#include <mutex>

#include "Environment.h"
#include "FileSystem.h"
#include "Paths.h"
#include "UserFolders.h"

namespace platform {

std::vector<std::string> buildBrandFolders(const std::string& documents, const EnvironmentReader& environment) {
  const std::string sep(1, PathSeparator());
  std::vector<std::string> folders;
  // An empty documents path is skipped rather than turned into a bare separator plus ZolFX.
  if (!documents.empty()) folders.push_back(documents + sep + "ZolFX" + sep);
  for (const char* name : {"OneDrive", "USERPROFILE", "PUBLIC"}) {
    // An empty value would root the folder at the top of the drive; Windows cannot even hold one.
    const auto value = environment(name);
    if (value && !value->empty()) folders.push_back(*value + sep + "Documents" + sep + "ZolFX" + sep);
  }
  return folders;
}

std::vector<std::string> brandFolders() {
  static std::mutex mutex;
  static std::vector<std::string> folders;
  static std::once_flag documentsAsked;
  static std::string documents;
  std::lock_guard<std::mutex> lock(mutex);
  // Only a non-empty list is cached, so an empty one is rebuilt next call.
  if (!folders.empty()) return folders;
  // The desktop is asked once even when the list is rebuilt; an empty answer stays empty.
  std::call_once(documentsAsked, [] { documents = DocumentsFolder(); });
  folders = buildBrandFolders(documents, [](const char* name) { return GetEnv(name); });
  return folders;
}

int64_t fileStamp(const std::string& path) {
  const auto status = StatPath(path);
  if (!status) return 0;
  // E.g. time 10 and size 5 give 10000036; the +1 keeps time 0 and size 0 from stamping as 0, the
  // missing-file value.
  return status->modifiedSeconds * 1000003 + status->size + 1;
}

}  // namespace platform
