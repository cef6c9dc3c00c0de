#pragma once
// The detector's calibrated score scale. The network's raw score (a logit) means different things
// at different face sizes: on face-free pictures (the coffee cup, the cat, textures) it gives large
// boxes raw probabilities up to 0.77, while real faces of 16 to 24 pixels score from 0.1 to 0.7 and
// large ones 0.86 to 0.95; below 14 pixels the network guesses. The calibrated score shifts the
// logit by an offset that depends on the face's width in the pixels the network saw:
//   score = sigmoid(raw - offset(width)),
// with the offset of kKnots, linear in log(width) between them. So the tracker's threshold for
// small faces (0.3) is raw probability 0.26 for faces of 14 to 20 pixels, and the default
// Min_Confidence 0.45 is raw 0.77 at 40 pixels and 0.84 from 96 pixels, above every face-free
// picture measured. Tuned on the generated crowds and the face-free samples at every capture size
// (detector_bench): a smaller offset for small faces finds more of them but starts to report
// faces in the face-free samples.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>

namespace zol {

struct ScoreScale {
  // The offset at these widths, linear in log(width) between them, constant beyond the ends.
  struct Knot {
    float width, offset;
  };
  static constexpr float kSmallOffset = -0.2f;
  static constexpr Knot kKnots[] = {{9, 1.4f}, {14, kSmallOffset}, {20, kSmallOffset}, {40, 1.4f}, {96, 1.85f}};

  static float Offset(float width) {
    const float w = std::max(width, 1.0f);
    if (w <= kKnots[0].width) return kKnots[0].offset;
    for (size_t i = 1; i < std::size(kKnots); ++i)
      if (w <= kKnots[i].width) {
        const Knot a = kKnots[i - 1], b = kKnots[i];
        const float t = std::log(w / a.width) / std::log(b.width / a.width);
        return a.offset + (b.offset - a.offset) * t;
      }
    return kKnots[std::size(kKnots) - 1].offset;
  }
  static float FromRaw(float raw, float width) {
    return 1.0f / (1.0f + std::exp(-std::clamp(raw - Offset(width), -100.0f, 100.0f)));
  }
  // The lowest raw score that reaches `score` at any width.
  static float LowestRaw(float score) {
    const float s = std::clamp(score, 1e-6f, 1.0f - 1e-6f);
    return std::log(s / (1.0f - s)) + kSmallOffset;
  }
};

}  // namespace zol
