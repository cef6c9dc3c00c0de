#include "LogoPicture.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

// Every allocation the logo decoder makes is counted against a per-decode allowance, so a file
// whose compressed data expands far beyond what its header promised (a deflate bomb inside a small
// PNG) fails with an allocation error instead of taking the host's memory.
struct Allowance {
  size_t limit = 0;
  size_t used = 0;
};
thread_local Allowance* tAllowance = nullptr;

// Each block carries its size in front, so that frees and reallocations can give it back.
constexpr size_t kHeader = 16;

bool Fits(size_t more) {
  return !tAllowance || (more <= tAllowance->limit && tAllowance->used <= tAllowance->limit - more);
}

void* LogoMalloc(size_t n) {
  if (!Fits(n) || n > std::numeric_limits<size_t>::max() - kHeader) return nullptr;
  auto* raw = static_cast<unsigned char*>(std::malloc(n + kHeader));
  if (!raw) return nullptr;
  *reinterpret_cast<size_t*>(raw) = n;
  if (tAllowance) tAllowance->used += n;
  return raw + kHeader;
}

void LogoFree(void* p) {
  if (!p) return;
  auto* raw = static_cast<unsigned char*>(p) - kHeader;
  const size_t n = *reinterpret_cast<size_t*>(raw);
  if (tAllowance) tAllowance->used -= std::min(n, tAllowance->used);
  std::free(raw);
}

void* LogoRealloc(void* p, size_t n) {
  if (!p) return LogoMalloc(n);
  auto* raw = static_cast<unsigned char*>(p) - kHeader;
  const size_t old = *reinterpret_cast<size_t*>(raw);
  if ((n > old && !Fits(n - old)) || n > std::numeric_limits<size_t>::max() - kHeader) return nullptr;
  auto* grown = static_cast<unsigned char*>(std::realloc(raw, n + kHeader));
  if (!grown) return nullptr;
  *reinterpret_cast<size_t*>(grown) = n;
  if (tAllowance) tAllowance->used = tAllowance->used - std::min(old, tAllowance->used) + n;
  return grown + kHeader;
}

}  // namespace

// A private copy of stb_image with only the five decoders a logo may use and the counted allocator.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_NO_FAILURE_STRINGS
#define STBI_MALLOC(n) LogoMalloc(n)
#define STBI_REALLOC(p, n) LogoRealloc(p, n)
#define STBI_FREE(p) LogoFree(p)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace brand {
namespace {

// What the decoders may hold at once: the 16-bit worst case of the PNG decoder (inflated rows, the
// unfiltered picture, then the 8-bit copy) is under 20 bytes a pixel; the compressed data is
// gathered into a buffer that doubles as it grows.
size_t DecodeAllowance(int64_t pixels, size_t fileSize) {
  return static_cast<size_t>(pixels) * 20 + fileSize * 3 + (1u << 20);
}

struct ScopedAllowance {
  explicit ScopedAllowance(Allowance& a) { tAllowance = &a; }
  ~ScopedAllowance() { tAllowance = nullptr; }
};

}  // namespace

std::optional<LogoPicture> decodeLogo(const uint8_t* data, size_t size) {
  if (!data || size == 0 || size > static_cast<size_t>(std::numeric_limits<int>::max())) return std::nullopt;
  const int length = static_cast<int>(size);
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(data, length, &w, &h, &channels)) return std::nullopt;
  if (w <= 0 || h <= 0 || int64_t(w) * h > kMaxLogoSourcePixels) return std::nullopt;

  Allowance allowance{DecodeAllowance(int64_t(w) * h, size), 0};
  ScopedAllowance scope(allowance);
  int W = 0, H = 0;
  stbi_uc* pixels = stbi_load_from_memory(data, length, &W, &H, &channels, 4);
  if (!pixels) return std::nullopt;
  std::optional<LogoPicture> picture;
  if (W == w && H == h) picture = reduceLogo(pixels, W, H);
  stbi_image_free(pixels);
  return picture;
}

LogoPicture reduceLogo(const uint8_t* rgba, int W, int H) {
  LogoPicture out;
  out.sourceWidth = W;
  out.sourceHeight = H;
  // floor(side / k) <= 2048 exactly when k > side / 2049.
  const int k = std::max(1, std::max(W / (kMaxLogoSide + 1), H / (kMaxLogoSide + 1)) + 1);
  out.width = std::max(1, W / k);
  out.height = std::max(1, H / k);
  out.rgba.resize(size_t(out.width) * out.height * 4);
  for (int y = 0; y < out.height; ++y) {
    // A source thinner than k (a line of more than 2048:1) has fewer rows than the box: the
    // average is over the texels that exist.
    const int y0 = y * k, y1 = std::min(H, y0 + k);
    for (int x = 0; x < out.width; ++x) {
      const int x0 = x * k, x1 = std::min(W, x0 + k);
      int64_t r = 0, g = 0, b = 0, a = 0;
      for (int sy = y0; sy < y1; ++sy) {
        const uint8_t* p = rgba + (size_t(sy) * W + x0) * 4;
        for (int sx = x0; sx < x1; ++sx, p += 4) {
          r += p[0] * p[3];
          g += p[1] * p[3];
          b += p[2] * p[3];
          a += p[3];
        }
      }
      const int64_t n = int64_t(y1 - y0) * (x1 - x0);
      // Nearest of sum(c * A / 255) / n and of sum(A) / n, in exact integer arithmetic.
      auto colour = [&](int64_t sum) { return uint8_t(std::min<int64_t>(255, (2 * sum + 255 * n) / (510 * n))); };
      uint8_t* o = &out.rgba[(size_t(y) * out.width + x) * 4];
      o[0] = colour(r);
      o[1] = colour(g);
      o[2] = colour(b);
      o[3] = uint8_t(std::min<int64_t>(255, (2 * a + n) / (2 * n)));
    }
  }
  return out;
}

}  // namespace brand
