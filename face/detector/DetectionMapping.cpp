/*
 * Converts facedetect_cnn records to normalised, y-up frame faces and filters them by landmark
 * geometry.
 */
#include "DetectionMapping.h"

#include <cmath>
#include <cstdlib>

namespace zol {

FrameFace ToFrameCoordinates(const int16_t* r, int width, int height) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  auto fx = [w](float x) { return x / w; };
  auto fy = [h](float y) { return 1.0f - y / h; };
  FrameFace f;
  // Record layout: score in percent; box x, y, width and height; then five x, y landmark pairs.
  f.score = r[0] / 100.0f;
  f.x0 = fx(r[1]);
  f.x1 = fx(r[1] + r[3]);
  // Flipping y swaps the box edges. With height 100, a box at y 20 of height 30 gives y0 = 0.5 and
  // y1 = 0.8.
  f.y0 = fy(r[2] + r[4]);
  f.y1 = fy(r[2]);
  f.eye1X = fx(r[5]);
  f.eye1Y = fy(r[6]);
  f.eye2X = fx(r[7]);
  f.eye2Y = fy(r[8]);
  f.noseX = fx(r[9]);
  f.noseY = fy(r[10]);
  f.mouthX = fx((r[11] + r[13]) / 2.0f);
  f.mouthY = fy((r[12] + r[14]) / 2.0f);
  return f;
}

bool IsPlausibleFace(const int16_t* r) {
  enum : int {
    kBoxW = 3,
    kBoxH,
    kEye0X,
    kEye0Y,
    kEye1X,
    kEye1Y,
    kNoseX,
    kNoseY,
    kMouth0X,
    kMouth0Y,
    kMouth1X,
    kMouth1Y
  };
  // A zero or negative side falls back to 1, so the ratios below never divide by zero.
  const float bw = r[kBoxW] > 0 ? r[kBoxW] : 1.0f;
  const float bh = r[kBoxH] > 0 ? r[kBoxH] : 1.0f;
  const bool firstIsLeft = r[kEye0X] <= r[kEye1X];
  const float leftX = firstIsLeft ? r[kEye0X] : r[kEye1X];
  const float rightX = firstIsLeft ? r[kEye1X] : r[kEye0X];
  const float dx = rightX - leftX;
  const float eyeY = (r[kEye0Y] + r[kEye1Y]) / 2.0f;
  const float mouthY = (r[kMouth0Y] + r[kMouth1Y]) / 2.0f;
  const float noseX = r[kNoseX];
  const float noseY = r[kNoseY];
  const float margin = 0.18f * bw;
  const float ratio = bh / bw;
  if (ratio < 0.7f || ratio > 2.1f) return false;
  if (dx < 0.18f * bw || dx > 0.82f * bw) return false;
  // y grows downward in the record, so "nose below the eyes" and "mouth below the nose" mean
  // larger y.
  if (noseY <= eyeY || mouthY <= noseY) return false;
  if (mouthY - eyeY < 0.16f * bh) return false;
  if (noseX < leftX - margin || noseX > rightX + margin) return false;
  return std::abs(r[kEye0Y] - r[kEye1Y]) <= 0.45f * bh;
}

}  // namespace zol
