#pragma once
// From one detector record (pixels, y down) to frame coordinates (0..1, y up), as the detection
// worker publishes faces (the fields of its DetectedFace, in the same order).
#include <cstdint>

namespace zol {

struct FrameFace {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x0 < x1, y0 < y1
  float score = 0;                       // 0..1
  float eye1X = 0, eye1Y = 0;            // landmark 0
  float eye2X = 0, eye2Y = 0;            // landmark 1
  float noseX = 0, noseY = 0;
  float mouthX = 0, mouthY = 0;  // between the two mouth corners
};

// `record` is one 16-short record of facedetect_cnn for an image of width x height pixels.
FrameFace ToFrameCoordinates(const int16_t* record, int width, int height);

// The worker's test with strict faces on: false for records whose landmarks do not sit like a
// frontal face's (wrong proportions, eyes too close or too far apart, nose not between the eye
// line and the mouth, eyes at very different heights).
bool IsPlausibleFace(const int16_t* record);

}  // namespace zol
