#pragma once
#include <string>
#include <vector>

namespace text {

// The folders scanned for installed fonts, in scan order. On Linux: $WINDIR/Fonts when WINDIR is set
// (a Windows tree reached from here), otherwise /usr/share/fonts and /usr/local/share/fonts; then
// $LOCALAPPDATA/Microsoft/Windows/Fonts when LOCALAPPDATA is set; then ~/.local/share/fonts and
// ~/.fonts when HOME is set. The Windows build falls back to C:\Windows\Fonts instead.
std::vector<std::string> defaultFontRoots();

}  // namespace text
