/*
 * Generates crowd pictures and scores detections against them. MakeCrowd tiles a background with
 * square face crops cut from portraits, resized to a random width from CrowdSizes, then rotated,
 * mirrored and recoloured before drawing. It records where each face went and at what width.
 * MatchCrowd pairs those records with detected boxes and adds to a running tally. The same seed
 * always reproduces the same scene.
 */
#include "CrowdScene.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

namespace zoltest {
namespace {

constexpr float kPi = 3.14159265f;
// A crop's side is this many face widths.
constexpr float kCropPerFace = 200.0f / 147.0f;  // crop side per face width: forehead to chin and some hair

zolfx::Image Load(const std::string& path) {
  zolfx::Image image;
  std::string error;
  // The error text is dropped; callers get whatever image LoadImage left.
  zolfx::LoadImage(path, image, error);
  return image;
}

// The square around a face, scaled so the face is `faceWidth` pixels wide.
zolfx::Image FaceCrop(const Portrait& p, int faceWidth) {
  // Example: a face 75 px wide gives a side of lround(102.04) = 102.
  const int side = static_cast<int>(std::lround(p.faceWidth * kCropPerFace));
  // The clamp keeps the whole square inside the portrait when the face lies near an edge.
  const int x0 = std::clamp(static_cast<int>(p.centreX - side / 2), 0, p.image.width - side);
  const int y0 = std::clamp(static_cast<int>(p.centreY - side / 2), 0, p.image.height - side);
  zolfx::Image crop;
  crop.width = crop.height = side;
  crop.rgba.resize(size_t(side) * side * 4);
  for (int y = 0; y < side; ++y) std::copy_n(p.image.Pixel(x0, y0 + y), size_t(side) * 4, crop.Pixel(0, y));
  // At least 4 px, so Draw always has two texels each way to interpolate between; a 12 px face
  // gives lround(16.3) = 16.
  const int out = std::max(4, static_cast<int>(std::lround(faceWidth * kCropPerFace)));
  return zolfx::Resize(crop, out, out);
}

struct Look {
  float angle, brightness;
  bool mirrored;
  int colour;  // 0 natural, 1 grey, 2 warm tint
};

void Colour(const uint8_t* in, const Look& look, float out[3]) {
  float r = in[0], g = in[1], b = in[2];
  // Grey uses the familiar luma weights; brightness then scales each channel, and only the top
  // needs clamping since nothing goes negative.
  if (look.colour == 1) r = g = b = 0.299f * r + 0.587f * g + 0.114f * b;
  if (look.colour == 2) r *= 1.1f, b *= 0.8f;
  out[0] = std::min(255.0f, r * look.brightness);
  out[1] = std::min(255.0f, g * look.brightness);
  out[2] = std::min(255.0f, b * look.brightness);
}

// Draws the crop rotated about its centre at (cx, cy), bilinear; outside the crop the background stays.
void Draw(zolfx::Image& canvas, const zolfx::Image& crop, float cx, float cy, const Look& look) {
  const float c = std::cos(look.angle), s = std::sin(look.angle), half = crop.width / 2.0f;
  // A rotated square reaches half * sqrt(2) from its centre, so half * 1.5 covers every angle.
  const int reach = static_cast<int>(std::ceil(half * 1.5f));
  for (int y = int(cy) - reach; y <= int(cy) + reach; ++y)
    for (int x = int(cx) - reach; x <= int(cx) + reach; ++x) {
      if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) continue;
      const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
      // Each canvas pixel centre is rotated back into crop coordinates, so every covered pixel
      // gets exactly one sample.
      float u = c * dx + s * dy + half - 0.5f, v = -s * dx + c * dy + half - 0.5f;
      if (look.mirrored) u = crop.width - 1 - u;
      if (u < 0 || v < 0 || u > crop.width - 1 || v > crop.height - 1) continue;
      // Clamping to width - 2 keeps u0 + 1 in range when u is exactly the last column; fu then
      // becomes 1.
      const int u0 = std::min(int(u), crop.width - 2), v0 = std::min(int(v), crop.height - 2);
      const float fu = u - u0, fv = v - v0;
      float p00[3], p10[3], p01[3], p11[3];
      Colour(crop.Pixel(u0, v0), look, p00);
      Colour(crop.Pixel(u0 + 1, v0), look, p10);
      Colour(crop.Pixel(u0, v0 + 1), look, p01);
      Colour(crop.Pixel(u0 + 1, v0 + 1), look, p11);
      uint8_t* o = canvas.Pixel(x, y);
      for (int k = 0; k < 3; ++k) {
        const float top = p00[k] + (p10[k] - p00[k]) * fu, bottom = p01[k] + (p11[k] - p01[k]) * fu;
        // Only colour is written; the canvas keeps its own alpha.
        o[k] = static_cast<uint8_t>(std::lround(top + (bottom - top) * fv));
      }
    }
}

}  // namespace

const std::vector<int>& CrowdSizes() {
  static const std::vector<int> sizes{12, 16, 20, 24, 32, 48};
  return sizes;
}

std::vector<Portrait> CrowdPortraits(const std::string& samplesDir) {
  // Face centres and widths read off the photos by eye.
  return {{Load(samplesDir + "/astronaut.jpg"), 169, 96, 75}, {Load(samplesDir + "/grace_hopper.jpg"), 200, 178, 147}};
}

zolfx::Image CrowdBackground(const std::string& samplesDir, int width, int height) {
  return zolfx::Resize(Load(samplesDir + "/coffee.jpg"), width, height);
}

// Faces sit in a grid of cells 2.5 crops of the largest size apart, jittered within their cell,
// sizes and looks drawn at random.
CrowdScene MakeCrowd(const std::vector<Portrait>& portraits, const zolfx::Image& background, uint32_t seed) {
  std::mt19937 rng(seed);
  auto uniform = [&rng](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  CrowdScene scene{background, {}};
  // int(48 * 1.36 * 1.6) = 104 px; at 640x360, three rows and six columns fit, so 18 faces per
  // scene.
  const int cell = static_cast<int>(48 * kCropPerFace * 1.6f);
  for (int top = 4; top + cell <= background.height; top += cell)
    for (int left = 4; left + cell <= background.width; left += cell) {
      // Random numbers are drawn in a fixed order for each cell: size, portrait, look, then
      // position. Changing that order changes every scene for a given seed.
      const int sizeClass = static_cast<int>(rng() % CrowdSizes().size());
      const int width = CrowdSizes()[sizeClass];
      const Portrait& portrait = portraits[rng() % portraits.size()];
      const Look look{uniform(-15, 15) * kPi / 180, uniform(0.6f, 1.3f), rng() % 2 == 0, static_cast<int>(rng() % 3)};
      const zolfx::Image crop = FaceCrop(portrait, width);
      const float margin = crop.width * 0.75f;
      const float cx = uniform(left + margin, left + cell - margin), cy = uniform(top + margin, top + cell - margin);
      Draw(scene.image, crop, cx, cy, look);
      scene.faces.push_back({cx, cy, static_cast<float>(width), sizeClass});
    }
  return scene;
}

// Counts add to whatever the tally already holds, so several scenes can share one tally.
void MatchCrowd(const CrowdScene& scene, const std::vector<DetectedBox>& detections, CrowdMatch& tally) {
  tally.found.resize(CrowdSizes().size());
  tally.placed.resize(CrowdSizes().size());
  std::vector<bool> taken(detections.size());
  for (const CrowdFace& face : scene.faces) {
    ++tally.placed[face.sizeClass];
    for (size_t i = 0; i < detections.size(); ++i) {
      const DetectedBox& d = detections[i];
      // A detection matches only if its centre is within half a face width of the placed face and
      // its width is between half and twice that width.
      if (taken[i] || std::abs(d.centreX - face.centreX) > face.width / 2 ||
          std::abs(d.centreY - face.centreY) > face.width / 2 || d.width < face.width / 2 || d.width > face.width * 2)
        continue;
      // Matching is greedy: each face takes the first free detection that fits, and a detection is
      // used at most once.
      taken[i] = true;
      ++tally.found[face.sizeClass];
      break;
    }
  }
  // Any detection no face claimed counts as a false face.
  tally.falseFaces += static_cast<int>(std::count(taken.begin(), taken.end(), false));
}

}  // namespace zoltest
