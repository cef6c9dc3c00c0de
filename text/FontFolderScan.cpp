#include "FontFolderScan.h"

#include <algorithm>
#include <cctype>

#include "FileSystem.h"
#include "FontFileFaces.h"

namespace text {
namespace {

void AddFacesOfFile(const std::string& path, FontCatalogue& list) {
  FileByteSource file(path);
  if (!file.IsOpen()) return;
  for (auto& face : listNamedFaces(file)) {
    FontEntry entry;
    entry.name = std::move(face.name);
    entry.path = path;
    entry.faceIndex = face.faceIndex;
    list.push_back(std::move(entry));
  }
}

}  // namespace

bool HasFontFileExtension(const std::string& fileName) {
  if (fileName.size() <= 4) return false;
  std::string extension = fileName.substr(fileName.size() - 4);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".ttf" || extension == ".otf" || extension == ".ttc";
}

void scanFontFolder(const std::string& folder, FontCatalogue& list, int depth) {
  if (depth >= kMaxScanDepth || list.size() > kMaxScannedFaces) return;
  const auto entries = platform::ListDirectory(folder);
  if (!entries) return;
  for (const auto& entry : *entries) {
    const std::string path = platform::JoinPath(folder, entry.name);
    if (entry.isDirectory) {
      scanFontFolder(path, list, depth + 1);
    } else if (HasFontFileExtension(entry.name)) {
      AddFacesOfFile(path, list);
    }
  }
}

}  // namespace text
