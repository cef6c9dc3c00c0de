#pragma once
// The folders named ZolFX in the user's documents where the logo and the performance-log switch are
// looked for, and the file stamp both use to notice changes.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

using EnvironmentReader = std::function<std::optional<std::string>(const char*)>;

// The candidate brand folders in probing order, each ending with the path separator: the documents
// folder, then the cloud, profile and public documents named by "OneDrive", "USERPROFILE" and
// "PUBLIC". Nothing is checked for existence and duplicates stay.
std::vector<std::string> buildBrandFolders(const std::string& documents, const EnvironmentReader& environment);

// The process-wide list, built on first use from the desktop's documents folder (asked once) and
// the environment; a list that came out empty is built again on the next call.
std::vector<std::string> brandFolders();

// Modification time in seconds x 1000003 + size + 1 for a path whose status can be read, else 0.
int64_t fileStamp(const std::string& path);

}  // namespace platform
