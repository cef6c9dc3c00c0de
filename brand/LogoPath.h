#pragma once
#include <string>

namespace brand {

// A path as typed, pasted or dropped into the `Logo` parameter, made usable: trailing line breaks,
// blanks and quotes go, then leading blanks and quotes (line breaks at the start stay), then a
// leading "file://". Nothing else of a URL is interpreted.
std::string cleanLogoPath(std::string text);

}  // namespace brand
