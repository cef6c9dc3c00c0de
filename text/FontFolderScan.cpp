/*
 * Walks a folder tree depth first, opening each file with a font extension and appending one
 * catalogue entry per named face. One FontFolderScan object carries the set of entered folder
 * identities and the remaining entry budget through the whole recursion; scanFontFolder starts a
 * fresh object for each call.
 */
#include "FontFolderScan.h"

#include <algorithm>
#include <cctype>

#include "FileSystem.h"
#include "FontFileFaces.h"
#include "Utf8.h"

namespace text {

bool HasFontFileExtension(const std::string& fileName) {
  // A name of exactly four characters such as ".ttf" is rejected.
  if (fileName.size() <= 4) return false;
  std::string extension = fileName.substr(fileName.size() - 4);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".ttf" || extension == ".otf" || extension == ".ttc";
}

void FontFolderScan::AddFacesOfFile(const std::string& path) {
  FileByteSource file(path);
  if (!file.IsOpen()) return;
  for (auto& face : listNamedFaces(file)) {
    FontEntry entry;
    entry.name = cleanLabelText(face.name, kMaxFontNameCodePoints);
    // Cleaning can empty a name; such a face is left out.
    if (entry.name.empty()) continue;
    entry.path = path;
    entry.faceIndex = face.faceIndex;
    list.push_back(std::move(entry));
  }
}

void FontFolderScan::Scan(const std::string& folder, int depth) {
  // The face limit is checked only on entering a folder, so the files of one folder can push the
  // list past it.
  if (depth >= kMaxScanDepth || list.size() > kMaxScannedFaces || entriesLeft == 0) return;
  const auto identity = platform::IdentifyFolder(folder);
  if (!identity || !entered.insert(*identity).second) return;
  const auto entries = platform::ListDirectory(folder, entriesLeft);
  if (!entries) return;
  // The budget drops before any subfolder is entered, so subfolders see only what remains.
  entriesLeft -= entries->size();
  for (const auto& entry : *entries) {
    const std::string path = platform::JoinPath(folder, entry.name);
    if (entry.isDirectory) {
      Scan(path, depth + 1);
    } else if (HasFontFileExtension(entry.name)) {
      AddFacesOfFile(path);
    }
  }
}

void scanFontFolder(const std::string& folder, FontCatalogue& list, int depth) {
  FontFolderScan(list).Scan(folder, depth);
}

}  // namespace text
