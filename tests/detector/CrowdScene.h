#pragma once
// Generated crowds for the detector's recall: face crops of known sizes (12 to 48 pixels wide),
// each rotated up to 15 degrees, brightened or darkened (x0.6 to x1.3), half of them mirrored and
// some turned grey or tinted, scattered over a face-free background with their true boxes.
#include <cstdint>
#include <vector>

#include "Image.h"

namespace zoltest {

struct CrowdFace {
  float centreX, centreY, width;  // pixels, y down
  int sizeClass;                  // index into CrowdSizes()
};

struct CrowdScene {
  zolfx::Image image;
  std::vector<CrowdFace> faces;
};

// The face widths of the set, in pixels.
const std::vector<int>& CrowdSizes();

// Where a face is in a portrait: centre and width in its pixels.
struct Portrait {
  zolfx::Image image;
  float centreX, centreY, faceWidth;
};

// The sample portraits the crowds are made of (astronaut.jpg, grace_hopper.jpg), read from
// `samplesDir`, and the face-free backgrounds (coffee.jpg).
std::vector<Portrait> CrowdPortraits(const std::string& samplesDir);
zolfx::Image CrowdBackground(const std::string& samplesDir, int width, int height);

// One width x height crowd, the same for the same seed.
CrowdScene MakeCrowd(const std::vector<Portrait>& portraits, const zolfx::Image& background, uint32_t seed);

// Detections (box centre and width, pixels) matched to a scene: each true face takes at most one
// detection whose centre lies within half its width of the face's centre and whose width is 0.5 to
// 2 times the face's; the rest are false faces.
struct DetectedBox {
  float centreX, centreY, width, score;
};
struct CrowdMatch {
  std::vector<int> found, placed;  // per size class
  int falseFaces = 0;
};
void MatchCrowd(const CrowdScene& scene, const std::vector<DetectedBox>& detections, CrowdMatch& tally);

}  // namespace zoltest
