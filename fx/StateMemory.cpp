/*
 * Called once per frame before the state pass, Prepare remakes the pair when the scaled size
 * changes and turns host time into stateDt.
 */
#include "StateMemory.h"

#include <algorithm>

#include "InternalPass.h"

namespace fx {

bool StateMemory::Prepare(int renderWidth, int renderHeight, float scale, double t) {
  int w = 0, h = 0;
  ScaledTargetSize(renderWidth, renderHeight, scale, kMaxPixels, w, h);
  bool fresh = false;
  if (w != stateWidth || h != stateHeight || !statePair.member[0].Valid()) {
    stateWidth = stateHeight = 0;
    if (statePair.Create(w, h, GL_RGBA16F)) {
      stateWidth = w;
      stateHeight = h;
      fresh = true;
    } else {
      // Failure leaves the size at zero, so the next frame tries again and this one returns false.
      statePair.Release();
    }
  }
  const double last = lastStateTime;
  // Example: t going from 10.000 to 10.016 gives 0.016; a step of 0.001 is raised to 1/240 and 0.2
  // is cut to 1/15. A jump back, a gap over 1 s or a new pair clears the memory and uses 1/60.
  if (fresh || last < 0.0 || t < last || t - last > kMaxGap) {
    stateDt = 1.0f / 60.0f;
    if (stateWidth > 0) statePair.Clear();
  } else {
    stateDt = static_cast<float>(std::clamp(t - last, 1.0 / 240.0, 1.0 / 15.0));
  }
  lastStateTime = t;
  return stateWidth > 0;
}

void StateMemory::Release() {
  statePair.Release();
  stateWidth = stateHeight = 0;
  lastStateTime = -1.0;
}

}  // namespace fx
