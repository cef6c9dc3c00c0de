#pragma once
// The detector's calibrated score scale. The network's raw score (a logit) means less the larger
// the face: on face-free pictures (the coffee cup, the cat, textures) it gives large boxes raw
// probabilities up to 0.69, but boxes of 16 to 20 pixels stay below 0.3, while real faces of 16 to
// 24 pixels score 0.3 to 0.7 and large ones 0.86 to 0.95. Below 14 pixels the network guesses.
// The calibrated score shifts the logit down by an amount that depends on the face's width in the
// pixels the network saw:
//   score = sigmoid(raw - offset(width)),
//   offset = kBaseOffset from 14 to 20 pixels, rising linearly in log(width) to kLargeOffset at 48 pixels
//   and on to kHugeOffset at 96 pixels and above (a cat's head filling the frame reaches raw 0.77,
//   a portrait's face 0.86), and to kLargeOffset at 9 pixels and below.
// So 0.3 (the tracker's threshold for small faces) is raw probability 0.36 for faces of 14 to 20
// pixels, and the default Min_Confidence 0.45 is raw 0.78 for large ones, above every face-free
// picture measured.
#include <algorithm>
#include <cmath>

namespace zol {

struct ScoreScale {
  static constexpr float kTinyWidth = 9, kSmallestSure = 14, kSmallWidth = 20, kLargeWidth = 48, kHugeWidth = 96;
  static constexpr float kBaseOffset = 0.25f, kLargeOffset = 1.15f, kHugeOffset = 1.6f;

  static float Offset(float width) {
    const float w = std::max(width, 1.0f);
    const float large = std::log(w / kSmallWidth) / std::log(kLargeWidth / kSmallWidth);
    const float tiny = std::log(kSmallestSure / w) / std::log(kSmallestSure / kTinyWidth);
    const float huge = std::log(w / kLargeWidth) / std::log(kHugeWidth / kLargeWidth);
    return kBaseOffset + kLargeOffset * (std::clamp(large, 0.0f, 1.0f) + std::clamp(tiny, 0.0f, 1.0f)) +
           (kHugeOffset - kLargeOffset) * std::clamp(huge, 0.0f, 1.0f);
  }
  static float FromRaw(float raw, float width) {
    return 1.0f / (1.0f + std::exp(-std::clamp(raw - Offset(width), -100.0f, 100.0f)));
  }
  // The lowest raw score that reaches `score` at any width.
  static float LowestRaw(float score) {
    const float s = std::clamp(score, 1e-6f, 1.0f - 1e-6f);
    return std::log(s / (1.0f - s));
  }
};

}  // namespace zol
