#pragma once
// The state pass's feedback memory: a pair the effect's `fxState` writes and the next frame reads
// back, with its own clock.
#include "RenderTarget.h"

namespace fx {

class StateMemory {
 public:
  static constexpr double kMaxPixels = 2073600.0;  // 1920 x 1080
  // A pause longer than this restarts the memory.
  static constexpr double kMaxGap = 1.0;

  // Sizes the pair for this frame and runs the clock: the memory restarts, cleared, when it is new
  // or host time jumps back or stalls. False when there is no memory this frame.
  bool Prepare(int renderWidth, int renderHeight, float scale, double time);
  // Releases the pair and forgets its size and clock.
  void Release();

  RenderTargetPair statePair;
  int stateWidth = 0, stateHeight = 0;
  double lastStateTime = -1.0;
  float stateDt = 1.0f / 60.0f;
};

}  // namespace fx
