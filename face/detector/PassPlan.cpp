#include "PassPlan.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zol {

void PlanPasses(int width, int height, const PassSettings& settings, std::vector<DetectionPass>& passes) {
  passes.clear();
  const float longer = static_cast<float>(std::max({width, height, 1}));
  const float whole = settings.trainedSide / longer;
  const double area = double(std::max(width, 1)) * std::max(height, 1);
  std::vector<float> scales{static_cast<float>(std::min(1.0, std::sqrt(settings.maxPixels / area)))};
  if (whole < 0.5f * scales[0]) {
    // Halve while the half stays clearly above the whole-frame copy, then that copy.
    while (scales.back() * 0.5f >= whole * 1.4f) scales.push_back(scales.back() * 0.5f);
    scales.push_back(whole);
  }
  const float none = std::numeric_limits<float>::max();
  for (size_t i = 0; i < scales.size(); ++i) {
    DetectionPass pass;
    pass.scale = scales[i];
    pass.minFace = i == 0 ? 0.0f : settings.coarseMinFace / scales[i] / settings.bandOverlap;
    pass.maxFace = i + 1 == scales.size() ? none : settings.coarseMinFace / scales[i + 1] * settings.bandOverlap;
    passes.push_back(pass);
  }
}

}  // namespace zol
