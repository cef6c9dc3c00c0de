#include "PassPlan.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace zol {

void PlanPasses(int width, int height, const PassSettings& settings, std::vector<DetectionPass>& passes) {
  passes.clear();
  const float longer = static_cast<float>(std::max({width, height, 1}));
  const float whole = settings.trainedSide / longer;
  const double area = double(std::max(width, 1)) * std::max(height, 1);
  // At most a handful of copies: the first is at most 2 megapixels, each further one half the last.
  std::array<float, 16> scales;
  size_t count = 0;
  scales[count++] = static_cast<float>(std::min(1.0, std::sqrt(settings.maxPixels / area)));
  if (whole < 0.5f * scales[0]) {
    // Halves of the frame while clearly above the whole-frame copy, then that copy.
    for (float coarse = settings.firstCoarse; coarse >= whole * 1.4f && count + 1 < scales.size(); coarse *= 0.5f)
      if (coarse < scales[0] * 0.75f) scales[count++] = coarse;
    scales[count++] = whole;
  }
  const float none = std::numeric_limits<float>::max();
  for (size_t i = 0; i < count; ++i) {
    DetectionPass pass;
    pass.scale = scales[i];
    pass.minFace = i == 0 ? 0.0f : settings.coarseMinFace / scales[i] / settings.bandOverlap;
    pass.maxFace = i + 1 == count ? none : settings.coarseMinFace / scales[i + 1] * settings.bandOverlap;
    passes.push_back(pass);
  }
}

}  // namespace zol
