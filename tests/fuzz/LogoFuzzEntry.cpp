/*
 * Decodes the bytes as a logo. A rejected input passes, but a decoded picture must keep its limits
 * on source and output size, buffer length and premultiplied alpha.
 */
#include "LogoFuzzEntry.h"

#include <algorithm>

#include "LogoPicture.h"

namespace logofuzz {

bool FuzzDecodeLogo(const uint8_t* data, size_t size) {
  const auto picture = brand::decodeLogo(data, size);
  if (!picture) return true;
  const auto& p = *picture;
  const int64_t W = p.sourceWidth, H = p.sourceHeight;
  if (W < 1 || H < 1 || W * H > brand::kMaxLogoSourcePixels) return false;
  if (p.width < 1 || p.height < 1 || p.width > brand::kMaxLogoSide || p.height > brand::kMaxLogoSide) return false;
  if (p.width > W || p.height > H) return false;
  // Four bytes per pixel, RGBA, with no row padding.
  if (p.rgba.size() != size_t(p.width) * p.height * 4) return false;
  for (size_t i = 0; i < p.rgba.size(); i += 4)
    if (p.rgba[i] > p.rgba[i + 3] || p.rgba[i + 1] > p.rgba[i + 3] || p.rgba[i + 2] > p.rgba[i + 3])
      return false;  // not premultiplied
  return true;
}

}  // namespace logofuzz
