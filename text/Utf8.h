#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace text {

// Lenient UTF-8 decoding that never fails: a lead byte whose sequence would run past the end falls
// back to the next shorter form that fits, down to the byte alone. Continuation bytes are not
// checked, so Latin-1 bytes and stray continuation bytes come out as the code point of their value.
std::vector<uint32_t> decodeUtf8(std::string_view text);

}  // namespace text
