#include "Utf8.h"

namespace text {

std::vector<uint32_t> decodeUtf8(std::string_view text) {
  std::vector<uint32_t> codePoints;
  codePoints.reserve(text.size());
  const size_t n = text.size();
  auto at = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(text[i])); };
  size_t i = 0;
  while (i < n) {
    const uint32_t b = at(i);
    if (b >= 0xF0 && i + 3 < n) {
      codePoints.push_back(((b & 0x07) << 18) | ((at(i + 1) & 0x3F) << 12) | ((at(i + 2) & 0x3F) << 6) |
                           (at(i + 3) & 0x3F));
      i += 4;
    } else if (b >= 0xE0 && i + 2 < n) {
      codePoints.push_back(((b & 0x0F) << 12) | ((at(i + 1) & 0x3F) << 6) | (at(i + 2) & 0x3F));
      i += 3;
    } else if (b >= 0xC0 && i + 1 < n) {
      codePoints.push_back(((b & 0x1F) << 6) | (at(i + 1) & 0x3F));
      i += 2;
    } else {
      codePoints.push_back(b);
      i += 1;
    }
  }
  return codePoints;
}

}  // namespace text
