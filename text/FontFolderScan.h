#pragma once
#include <string>

#include "FontCatalogue.h"

namespace text {

// Folders deeper than this below a root are not entered.
constexpr int kMaxScanDepth = 4;
// No new folder is entered once the list holds more faces than this.
constexpr size_t kMaxScannedFaces = 4000;

// True for names longer than the extension itself ending in .ttf, .otf or .ttc in any letter case.
bool HasFontFileExtension(const std::string& fileName);

// Appends one entry per named face of every font file in folder and, while depth allows, in its
// subfolders. Folders and files that cannot be read are skipped silently.
void scanFontFolder(const std::string& folder, FontCatalogue& list, int depth);

}  // namespace text
