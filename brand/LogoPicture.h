#pragma once
// Turning the bytes of a logo file into the premultiplied texels the logo texture is made from.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace brand {

// Longest side of the uploaded logo, in texels.
constexpr int kMaxLogoSide = 2048;
// Largest source picture decoded, by the size its header claims: an 8192 x 4096 banner, a square of
// about 5800 a side. Anything larger is refused before a byte of it is decoded.
constexpr int64_t kMaxLogoSourcePixels = 8192LL * 4096LL;

struct LogoPicture {
  int width = 0, height = 0;              // reduced size of rgba
  int sourceWidth = 0, sourceHeight = 0;  // size of the decoded picture
  std::vector<uint8_t> rgba;              // premultiplied, top row first
};

// Decodes a PNG, JPEG, BMP, GIF (its first image) or TGA file held in memory, 16-bit sources at 8
// bits, then reduces and premultiplies it with reduceLogo. Nothing for any other or damaged data,
// or for a picture whose header claims more than kMaxLogoSourcePixels.
std::optional<LogoPicture> decodeLogo(const uint8_t* data, size_t size);

// Straight RGBA (top row first) reduced by the smallest whole factor k that brings both sides to
// at most kMaxLogoSide, each output texel the premultiplied average of its k x k source box,
// rounded to nearest.
LogoPicture reduceLogo(const uint8_t* rgba, int width, int height);

}  // namespace brand
