#include "DetectionMapping.h"

namespace zol {

FrameFace ToFrameCoordinates(const int16_t* r, int width, int height) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  auto fx = [w](float x) { return x / w; };
  auto fy = [h](float y) { return 1.0f - y / h; };
  FrameFace f;
  f.score = r[0] / 100.0f;
  f.x0 = fx(r[1]);
  f.x1 = fx(r[1] + r[3]);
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

}  // namespace zol
