#pragma once
// Synthetic clips for the tracking benchmark, made from the bundled photos, each with the true
// position of every face in every frame.
#include <string>
#include <vector>

#include "Image.h"

namespace trackbench {

// A face's box in pixels (y down), and whether it can be seen in that frame.
struct TrueFace {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool visible = true;
  double CentreX() const { return (x0 + x1) / 2; }
  double CentreY() const { return (y0 + y1) / 2; }
  double Width() const { return x1 - x0; }
};

struct Clip {
  std::string name;
  std::vector<zolfx::Image> frames;
  std::vector<std::vector<TrueFace>> truth;  // per frame, one entry per face (same order in every frame)
};

constexpr int kWidth = 320, kHeight = 180, kFps = 25;

// Every clip of the benchmark: a still face with sensor noise; pans at 3 and 8 px a frame; a zoom;
// two faces passing each other; a face covered for 2, 4 and 8 frames; and a clip without a face.
std::vector<Clip> MakeClips(const std::string& samplesFolder);

}  // namespace trackbench
