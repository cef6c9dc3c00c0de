#pragma once
// The bounds on font files that the folder scan and the font cache share.
#include <cstdint>

namespace text {

// Smaller files cannot hold a font's header; larger ones are not read at all.
constexpr uint64_t kMinFontFileBytes = 12;
constexpr uint64_t kMaxFontFileBytes = 64ull << 20;
constexpr uint32_t kMaxCollectionFaces = 8;
constexpr uint16_t kMaxFaceTables = 80;
constexpr uint32_t kMaxNameTableBytes = 1u << 20;

inline bool FontFileSizeAllowed(uint64_t size) {
  return size >= kMinFontFileBytes && size <= kMaxFontFileBytes;
}

}  // namespace text
