/*
 * Builds the tracking benchmark's clips from the sample photos. Each portrait is cropped to a
 * square sprite around its detected face, and the sprite is pasted onto a shared background at
 * known offsets, with noise added from one seeded generator. A frame's true face box is the
 * sprite's face box moved by the paste offset. In the zoom clip it is instead the portrait's
 * detected face mapped through the camera's view. The clips are made in a fixed order and share
 * the generator, so each clip's noise depends on the clips made before it. A missing picture, or a
 * reference picture in which no face is found, ends the process.
 */
#include "TrackingClips.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "DetectionMapping.h"
#include "FaceDetectCnn.h"
#include "PanZoom.h"

namespace trackbench {
namespace {

using zolfx::Image;

constexpr int kFrames = 40;
constexpr int kSpriteSize = 100;

Image Load(const std::string& path) {
  Image image;
  std::string error;
  if (!zolfx::LoadImage(path, image, error)) {
    std::fprintf(stderr, "tracking_bench: %s\n", error.c_str());
    std::exit(1);
  }
  return image;
}

// The detector's most confident face in a picture, in pixels with y down.
TrueFace DetectFace(const Image& image) {
  // Image pixels are four bytes, RGBA (Paste copies four per pixel). Here they are reversed into
  // packed BGR, so c = 0 takes byte 2. The rows have a stride of width * 3, as passed to the
  // detector.
  std::vector<unsigned char> bgr(static_cast<size_t>(image.width) * image.height * 3);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      for (int c = 0; c < 3; ++c) bgr[(size_t(y) * image.width + x) * 3 + c] = image.Pixel(x, y)[2 - c];
  std::vector<unsigned char> result(kFaceDetectResultBytes);
  const int* count = facedetect_cnn(result.data(), bgr.data(), image.width, image.height, image.width * 3);
  if (!count || *count < 1) {
    std::fprintf(stderr, "tracking_bench: the detector finds no face in a reference picture\n");
    std::exit(1);
  }
  // The face records begin after a 4-byte int count at the start of the buffer, and only the first
  // record is read.
  const auto* record = reinterpret_cast<const int16_t*>(result.data() + 4);
  const zol::FrameFace f = zol::ToFrameCoordinates(record, image.width, image.height);
  // The frame coordinates are fractions with y up, so the top and bottom swap. For example, f.y0 =
  // 0.2 and f.y1 = 0.6 on a 180-pixel picture give y0 = 72 and y1 = 144.
  return {f.x0 * image.width, (1 - f.y1) * image.height, f.x1 * image.width, (1 - f.y0) * image.height, true};
}

void Paste(Image& frame, const Image& sprite, int left, int top) {
  for (int y = 0; y < sprite.height; ++y)
    for (int x = 0; x < sprite.width; ++x) {
      const int fx = left + x, fy = top + y;
      // Pixels falling outside the frame are skipped, so a sprite may hang off an edge. Alpha is
      // copied as well.
      if (fx >= 0 && fy >= 0 && fx < frame.width && fy < frame.height)
        std::copy_n(sprite.Pixel(x, y), 4, frame.Pixel(fx, fy));
    }
}

void Fill(Image& frame, const TrueFace& box, uint8_t grey) {
  // Truncating to int and adding 1 includes the pixel that holds x1 or y1. Both bounds are clamped
  // to the frame.
  for (int y = std::max(0, int(box.y0)); y < std::min(frame.height, int(box.y1) + 1); ++y)
    for (int x = std::max(0, int(box.x0)); x < std::min(frame.width, int(box.x1) + 1); ++x) {
      uint8_t* p = frame.Pixel(x, y);
      p[0] = p[1] = p[2] = grey;
    }
}

// Sensor noise: Gaussian, the same sequence every run.
void AddNoise(Image& frame, double sigma, std::mt19937& random) {
  std::normal_distribution<double> noise(0.0, sigma);
  // i % 4 == 3 is the alpha byte, which stays untouched.
  for (size_t i = 0; i < frame.rgba.size(); ++i)
    if (i % 4 != 3) frame.rgba[i] = static_cast<uint8_t>(std::clamp(frame.rgba[i] + noise(random), 0.0, 255.0));
}

TrueFace Moved(const TrueFace& f, double dx, double dy) {
  return {f.x0 + dx, f.y0 + dy, f.x1 + dx, f.y1 + dy, true};
}

// A square crop of a portrait round its face, `kSpriteSize` pixels on a side, with the face's box
// as the detector sees it at the clip's scale (on the background, at the sprite's corner).
struct Sprite {
  Image image;
  TrueFace face;
};

Sprite MakeSprite(const Image& portrait, const Image& background) {
  const TrueFace f = DetectFace(portrait);
  // The crop side is 1.8 times the face's larger side, which leaves a margin round the face.
  const double side = 1.8 * std::max(f.x1 - f.x0, f.y1 - f.y0);
  Sprite s;
  s.image =
      zolfx::RenderView(portrait, f.CentreX() - side / 2, f.CentreY() - side / 2, side, side, kSpriteSize, kSpriteSize);
  Image frame = background;
  // The sprite is centred on the frame at (110, 40) for 320x180. The face is detected on that
  // composite and moved back by the offset, so s.face is relative to the sprite's corner.
  const int left = (kWidth - kSpriteSize) / 2, top = (kHeight - kSpriteSize) / 2;
  Paste(frame, s.image, left, top);
  s.face = Moved(DetectFace(frame), -left, -top);
  return s;
}

struct Scene {
  Image background, astronaut, hopper, cat;
  Sprite face, other;
};

Clip Still(const Scene& s, std::mt19937& random) {
  Clip clip{"still, noise", {}, {}};
  for (int f = 0; f < kFrames; ++f) {
    Image frame = s.background;
    // This is the same offset as the centring paste in MakeSprite.
    Paste(frame, s.face.image, 110, 40);
    AddNoise(frame, 6.0, random);
    clip.frames.push_back(frame);
    clip.truth.push_back({Moved(s.face.face, 110, 40)});
  }
  return clip;
}

Clip Pan(const Scene& s, int step, std::mt19937& random) {
  Clip clip{"pan " + std::to_string(step) + " px/frame", {}, {}};
  // The frame count is limited so the sprite never leaves the frame. A step of 8 gives 220 / 8 + 1
  // = 28 frames, while a step of 3 would give 74 and is capped at 40.
  const int frames = std::min(kFrames, (kWidth - kSpriteSize) / step + 1);
  for (int f = 0; f < frames; ++f) {
    Image frame = s.background;
    Paste(frame, s.face.image, f * step, 40);
    AddNoise(frame, 2.0, random);
    clip.frames.push_back(frame);
    clip.truth.push_back({Moved(s.face.face, f * step, 40)});
  }
  return clip;
}

Clip Zoom(const Scene& s, std::mt19937& random) {
  Clip clip{"zoom 1x to 2x", {}, {}};
  const TrueFace face = DetectFace(s.astronaut);
  const zolfx::PanZoom camera(s.astronaut, kWidth, kHeight, 2.0, 0.44, 0.27);
  for (int f = 0; f < kFrames; ++f) {
    const double t = double(f) / (kFrames - 1);
    Image frame = camera.Frame(t);
    AddNoise(frame, 2.0, random);
    const zolfx::ViewRect v = camera.View(t);
    // The truth subtracts the view's origin from the portrait's detected face and scales it by
    // frame size over view size.
    const double sx = kWidth / v.width, sy = kHeight / v.height;
    clip.frames.push_back(frame);
    clip.truth.push_back({{(face.x0 - v.x) * sx, (face.y0 - v.y) * sy, (face.x1 - v.x) * sx, (face.y1 - v.y) * sy}});
  }
  return clip;
}

// The share of `face` that the rectangle at (left, top), `size` on a side, covers.
double CoveredShare(const TrueFace& face, double left, double top, double size) {
  const double w = std::max(0.0, std::min(face.x1, left + size) - std::max(face.x0, left));
  const double h = std::max(0.0, std::min(face.y1, top + size) - std::max(face.y0, top));
  // This is the intersection area divided by the face area, and 0 when they do not overlap.
  return w * h / ((face.x1 - face.x0) * (face.y1 - face.y0));
}

Clip Passing(const Scene& s, std::mt19937& random) {
  Clip clip{"two faces passing", {}, {}};
  const int travel = kWidth - kSpriteSize - 20;
  for (int f = 0; f < kFrames; ++f) {
    // travel = 320 - 100 - 20 = 200. At f = 0, a = 10 and b = 210; at f = 39, a = 210 and b = 10.
    // Integer division makes the steps uneven.
    const int a = 10 + travel * f / (kFrames - 1), b = 10 + travel - travel * f / (kFrames - 1);
    Image frame = s.background;
    Paste(frame, s.face.image, a, 50);
    Paste(frame, s.other.image, b, 30);  // in front
    AddNoise(frame, 2.0, random);
    TrueFace behind = Moved(s.face.face, a, 50);
    // The face behind counts as visible while less than half of its box lies under the front
    // sprite's square.
    behind.visible = CoveredShare(behind, b, 30, kSpriteSize) < 0.5;
    clip.frames.push_back(frame);
    clip.truth.push_back({behind, Moved(s.other.face, b, 30)});
  }
  return clip;
}

Clip Covered(const Scene& s, int results, std::mt19937& random) {
  Clip clip{"covered " + std::to_string(results) + " results", {}, {}};
  const int from = 16;
  for (int f = 0; f < kFrames; ++f) {
    Image frame = s.background;
    Paste(frame, s.face.image, 110, 40);
    TrueFace face = Moved(s.face.face, 110, 40);
    // The face is hidden for frames from through from + results - 1. With results = 4, that is
    // frames 16 to 19.
    face.visible = f < from || f >= from + results;
    if (!face.visible) {
      // The grey block reaches 15% of the face width past each side of the box.
      const double grow = 0.15 * face.Width();
      Fill(frame, {face.x0 - grow, face.y0 - grow, face.x1 + grow, face.y1 + grow, true}, 96);
    }
    AddNoise(frame, 2.0, random);
    clip.frames.push_back(frame);
    clip.truth.push_back({face});
  }
  return clip;
}

Clip NoFace(const Scene& s, std::mt19937& random) {
  Clip clip{"no face (cat)", {}, {}};
  const zolfx::PanZoom camera(s.cat, kWidth, kHeight, 1.5, 0.5, 0.4);
  for (int f = 0; f < kFrames; ++f) {
    Image frame = camera.Frame(double(f) / (kFrames - 1));
    AddNoise(frame, 3.0, random);
    clip.frames.push_back(frame);
    // An empty truth entry per frame means there are no faces, so Measure can only count false
    // tracks for this clip.
    clip.truth.push_back({});
  }
  return clip;
}

}  // namespace

std::vector<Clip> MakeClips(const std::string& samples) {
  Scene s;
  s.astronaut = Load(samples + "/astronaut.jpg");
  s.hopper = Load(samples + "/grace_hopper.jpg");
  s.cat = Load(samples + "/chelsea.jpg");
  const Image coffee = Load(samples + "/coffee.jpg");
  // This takes the top of the coffee photo at the clip's aspect ratio, with a height of width *
  // 180 / 320.
  s.background =
      zolfx::RenderView(coffee, 0, 0, coffee.width, coffee.width * kHeight / double(kWidth), kWidth, kHeight);
  s.face = MakeSprite(s.astronaut, s.background);
  s.other = MakeSprite(s.hopper, s.background);
  // The fixed seed gives the same noise on every run, provided the clips are built in this order.
  std::mt19937 random(15);
  std::vector<Clip> clips;
  clips.push_back(Still(s, random));
  clips.push_back(Pan(s, 3, random));
  clips.push_back(Pan(s, 8, random));
  clips.push_back(Zoom(s, random));
  clips.push_back(Passing(s, random));
  for (int results : {2, 4, 8}) clips.push_back(Covered(s, results, random));
  clips.push_back(NoFace(s, random));
  return clips;
}

}  // namespace trackbench
