#pragma once
// The tracked faces as the face shader sees them: fixed arrays of 24 vec4 entries, uploaded whole every frame.
#include <array>
#include <vector>

#include "FaceTracker.h"

struct FaceUniforms {
  static constexpr int kMaxFaces = FaceTracker::kMaxFaces;
  using Vec4Array = std::array<float, kMaxFaces * 4>;

  Vec4Array faceBox{};   // smoothed box enlarged by Box_Pad: x0, y0, x1, y1
  Vec4Array faceInfo{};  // alpha, id, score, age in seconds
  Vec4Array faceEyes{};  // eye1 x, y, eye2 x, y
  Vec4Array faceNM{};    // nose x, y, mouth centre x, y
  int faceCount = 0;

  // Zeroes every entry, then fills one entry per track in list order, at most 24.
  void Pack(const std::vector<TrackedFace>& tracks, float boxPad);
};
