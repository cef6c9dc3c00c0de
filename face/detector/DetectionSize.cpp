/*
 * Picks a detection capture size. A frame above the chosen level's pixel budget is scaled down,
 * keeping its aspect ratio.
 */
#include "DetectionSize.h"

#include <algorithm>
#include <cmath>

namespace zol {
namespace {

constexpr double kPixelBudget[kDetectionSizes] = {76800, 230400, 518400, 921600, 2073600};

}  // namespace

void DetectionCaptureSize(int frameWidth, int frameHeight, int detection, int& width, int& height) {
  int vw = std::max(frameWidth, 1), vh = std::max(frameHeight, 1);
  // Example: 1920x1080 against 518400 gives s = 0.5, hence 960x540.
  const double s = std::sqrt(kPixelBudget[std::clamp(detection, 0, kDetectionSizes - 1)] / (double(vw) * double(vh)));
  if (s < 1.0) {
    vw = static_cast<int>(vw * s);
    vh = static_cast<int>(vh * s);
  }
  width = std::max(vw, 64) / 4 * 4;
  height = std::max(vh, 64);
}

}  // namespace zol
