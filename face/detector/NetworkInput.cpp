/*
 * Converts an 8-bit BGR picture into the network's float RGB input, scaled by a factor and offset
 * by (left, top), with -1 wherever the scaled picture does not reach. Fill takes the direct
 * conversion when scaling leaves the size unchanged. Otherwise Reduced first halves the picture by
 * 2x2 averaging until the remaining factor is at least one half, and bilinear sampling then fills
 * the input. The halves, columns and weights buffers are members that only grow, so repeated calls
 * at the same sizes do not reallocate them.
 */
#include "NetworkInput.h"

#include <algorithm>
#include <cmath>

namespace zol {
namespace {

// Maps 0..255 onto 0..2, so subtracting 1 gives -1..1.
constexpr float kToUnit = 1.0f / 127.5f;

// Average of each 2x2 block (the last odd row or column is dropped).
void Halve(const BgrImage& in, std::vector<uint8_t>& out, BgrImage& view) {
  const int w = in.width / 2, h = in.height / 2;
  // Grows only, so the buffer is reused across calls.
  if (out.size() < size_t(w) * h * 3) out.resize(size_t(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    const uint8_t* a = in.Row(2 * y);
    const uint8_t* b = in.Row(2 * y + 1);
    uint8_t* o = out.data() + size_t(y) * w * 3;
    for (int x = 0; x < w * 3; x += 3, a += 6, b += 6)
      for (int c = 0; c < 3; ++c) o[x + c] = static_cast<uint8_t>((a[c] + a[c + 3] + b[c] + b[c + 3] + 2) >> 2);
  }
  view = {out.data(), w, h, w * 3};
}

void StoreRgb(const float bgr[3], float* out) {
  // Swaps BGR into RGB order while normalising.
  out[0] = bgr[2] * kToUnit - 1.0f;
  out[1] = bgr[1] * kToUnit - 1.0f;
  out[2] = bgr[0] * kToUnit - 1.0f;
}

}  // namespace

int NetworkInput::ScaledSide(int side, float scale) {
  // Never below 1 pixel. For example, side 1001 at scale 0.5 gives lround(500.5) = 501.
  return std::max(1, static_cast<int>(std::lround(side * double(scale))));
}

BgrImage NetworkInput::Reduced(const BgrImage& image, float& scale) {
  BgrImage view = image;
  // Each halving reads the previous result, so two buffers alternate. For example, scale 0.2
  // halves twice (0.4, then 0.8) and hands 0.8 back through `scale`.
  for (int k = 0; scale < 0.5f && view.width >= 2 && view.height >= 2; ++k) {
    BgrImage half;
    Halve(view, halves[k % 2], half);
    view = half;
    scale *= 2.0f;
  }
  return view;
}

void NetworkInput::Fill(const BgrImage& image, float scale, BlazeNetwork& net, int left, int top) {
  const int scaledWidth = ScaledSide(image.width, scale), scaledHeight = ScaledSide(image.height, scale);
  if (scaledWidth == image.width && scaledHeight == image.height) {
    FillUnscaled(image, net, left, top);
    return;
  }
  // Copy pixels [left, right) x [top, bottom) of the scaled picture fall inside the input.
  const int right = std::clamp(scaledWidth, left, left + net.Width());
  const int bottom = std::clamp(scaledHeight, top, top + net.Height());
  float s = scale;
  const BgrImage src = Reduced(image, s);
  // Bilinear sampling at pixel centres: source x = (x + 0.5) / s - 0.5, clamped to the picture.
  const float sx = float(src.width) / float(ScaledSide(src.width, s)),
              sy = float(src.height) / float(ScaledSide(src.height, s));
  const int w = right - left;
  columns.resize(size_t(w) * 2);
  weights.resize(w);
  for (int x = 0; x < w; ++x) {
    // For example, sx = 1.25, left 0, x 0: 0.5 * 1.25 - 0.5 = 0.125, so x0 is 0 with weight 0.125.
    const float fx = std::clamp((left + x + 0.5f) * sx - 0.5f, 0.0f, float(src.width - 1));
    const int x0 = std::min(static_cast<int>(fx), src.width - 1);
    // Byte offsets of the two neighbouring columns, worked out once for every row; at the right
    // edge both offsets name the last column.
    columns[2 * x] = x0 * 3;
    columns[2 * x + 1] = std::min(x0 + 1, src.width - 1) * 3;
    weights[x] = fx - x0;
  }
  for (int y = 0; y < net.Height(); ++y) {
    float* out = net.InputRow(y);
    // Rows below the scaled picture are filled black.
    if (top + y >= bottom) {
      std::fill_n(out, size_t(net.Width()) * 3, -1.0f);
      continue;
    }
    const float fy = std::clamp((top + y + 0.5f) * sy - 0.5f, 0.0f, float(src.height - 1));
    const int y0 = std::min(static_cast<int>(fy), src.height - 1);
    const uint8_t* r0 = src.Row(y0);
    const uint8_t* r1 = src.Row(std::min(y0 + 1, src.height - 1));
    const float wy = fy - y0;
    for (int x = 0; x < w; ++x, out += 3) {
      const int a = columns[2 * x], b = columns[2 * x + 1];
      const float wx = weights[x];
      float bgr[3];
      for (int c = 0; c < 3; ++c) {
        const float upper = r0[a + c] + (r0[b + c] - r0[a + c]) * wx;
        const float lower = r1[a + c] + (r1[b + c] - r1[a + c]) * wx;
        bgr[c] = upper + (lower - upper) * wy;
      }
      StoreRgb(bgr, out);
    }
    // out now points just past the copied pixels; the rest of the row is black.
    std::fill(out, out + size_t(net.Width() - w) * 3, -1.0f);
  }
}

// The picture at its own size: a conversion, no sampling.
void NetworkInput::FillUnscaled(const BgrImage& image, BlazeNetwork& net, int left, int top) {
  // Limits the copy to the picture's right edge; columns beyond it stay black.
  const int right = std::clamp(image.width, left, left + net.Width());
  for (int y = 0; y < net.Height(); ++y) {
    float* out = net.InputRow(y);
    float* end = out + size_t(net.Width()) * 3;
    if (top + y < image.height) {
      const uint8_t* in = image.Row(top + y) + size_t(left) * 3;
      for (int x = left; x < right; ++x, in += 3, out += 3) {
        out[0] = in[2] * kToUnit - 1.0f;
        out[1] = in[1] * kToUnit - 1.0f;
        out[2] = in[0] * kToUnit - 1.0f;
      }
    }
    // out has advanced past the copied pixels, so this blackens the rest of the row, or the whole
    // row when it lies below the picture.
    std::fill(out, end, -1.0f);
  }
}

}  // namespace zol
