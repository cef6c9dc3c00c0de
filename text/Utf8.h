#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace text {

// Lenient UTF-8 decoding that never fails: a lead byte whose sequence would run past the end falls
// back to the next shorter form that fits, down to the byte alone. Continuation bytes are not
// checked, so Latin-1 bytes and stray continuation bytes come out as the code point of their value.
std::vector<uint32_t> decodeUtf8(std::string_view text);

// The bytes of the first maxCodePoints code points of text, as decodeUtf8 counts them.
std::string_view truncateCodePoints(std::string_view text, size_t maxCodePoints);

// Text fit to be shown as a label in a host's list: valid UTF-8 (a surrogate pair written as two
// three-byte sequences is joined; any other invalid sequence becomes U+FFFD), control characters
// turned into spaces, runs of spaces made one, no space at either end, at most maxCodePoints.
std::string cleanLabelText(std::string_view text, size_t maxCodePoints);

}  // namespace text
