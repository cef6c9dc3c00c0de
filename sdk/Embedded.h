#pragma once
// Access to files the build links into the library as read-only data (cmake/Embed.cmake).
#include <cstdint>
#include <string_view>

#define ZOL_EMBEDDED(symbol)                       \
  extern "C" const unsigned char symbol[];         \
  extern "C" const unsigned long long symbol##_size

namespace zol {

struct EmbeddedBytes {
  const unsigned char* data;
  unsigned long long size;
};

#define ZOL_EMBEDDED_BYTES(symbol) (::zol::EmbeddedBytes{symbol, symbol##_size})

inline std::string_view EmbeddedText(const unsigned char* data, unsigned long long size) {
  return {reinterpret_cast<const char*>(data), static_cast<size_t>(size)};
}

}  // namespace zol

#define ZOL_TEXT(symbol) (::zol::EmbeddedText(symbol, symbol##_size))
