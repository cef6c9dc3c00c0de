#pragma once
// The only place where the render thread and the detection worker meet. Every field is guarded by `mutex`.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "DetectedFace.h"

struct DetectionExchange {
  std::mutex mutex;
  std::condition_variable condition;  // the worker waits here for a frame or a stop request

  std::vector<uint8_t> pendingFrame;  // RGBA, rows bottom-up, 4 bytes a pixel
  int32_t pendingWidth = 0;
  int32_t pendingHeight = 0;
  bool framePending = false;  // set by the render thread at hand-off, cleared by the worker when it publishes
  bool stopRequested = false;

  std::vector<DetectedFace> publishedFaces;  // the newest result, replaced whole
  int32_t resultGeneration = 0;              // one more on each publish
};
