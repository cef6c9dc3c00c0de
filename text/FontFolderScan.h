#pragma once
#include <set>
#include <string>

#include "FontCatalogue.h"
#include "ReadOnlyFile.h"

namespace text {

// Folders deeper than this below a root are not entered.
constexpr int kMaxScanDepth = 4;
// No new folder is entered once the list holds more faces than this.
constexpr size_t kMaxScannedFaces = 4000;
// Folder entries looked at in one scan, over all its roots: a folder of millions of files, or a
// tree made large on purpose, costs a bounded time.
constexpr size_t kMaxScanEntries = 20000;
// Display names longer than this are cut; they become option labels.
constexpr size_t kMaxFontNameCodePoints = 64;

// True for names longer than the extension itself ending in .ttf, .otf or .ttc in any letter case.
bool HasFontFileExtension(const std::string& fileName);

// One walk through font folders that appends one entry per named face of every font file found.
// Each folder is entered once however many links lead to it, and the walk looks at no more than
// kMaxScanEntries entries. Folders and files that cannot be read are skipped silently; only
// regular files are opened. Display names are cleaned (cleanLabelText).
class FontFolderScan {
 public:
  explicit FontFolderScan(FontCatalogue& list) : list(list) {}
  void Scan(const std::string& folder, int depth);

 private:
  void AddFacesOfFile(const std::string& path);

  FontCatalogue& list;
  std::set<platform::FolderIdentity> entered;
  size_t entriesLeft = kMaxScanEntries;
};

// A walk of its own through one folder and, while depth allows, its subfolders.
void scanFontFolder(const std::string& folder, FontCatalogue& list, int depth);

}  // namespace text
