#include "FaceDetector.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "Embedded.h"

ZOL_EMBEDDED(blazeface_weights);

namespace zol {
namespace {

int RoundUp(int value, int multiple) {
  return (value + multiple - 1) / multiple * multiple;
}

}  // namespace

const BlazeWeights& EmbeddedBlazeFace() {
  static const BlazeWeights weights = [] {
    BlazeWeights w;
    w.Parse(blazeface_weights, blazeface_weights_size);
    return w;
  }();
  return weights;
}

FaceDetector::FaceDetector(const DetectorSettings& settings) : settings(settings), net(EmbeddedBlazeFace()) {
  this->settings.passes.trainedSide = EmbeddedBlazeFace().trainedSide;
}

FaceDetector& FaceDetector::ForThisThread() {
  thread_local std::unique_ptr<FaceDetector> detector = std::make_unique<FaceDetector>();
  return *detector;
}

bool FaceDetector::Detect(const BgrImage& image, const std::atomic<bool>* stop) {
  faces.clear();
  candidates.clear();
  secondLooks = 0;
  if (EmbeddedBlazeFace().blocks.empty()) return false;
  PlanPasses(image.width, image.height, settings.passes, passes);
  const float floor = std::min(settings.minScore, settings.verifyFloor);
  for (const DetectionPass& pass : passes) {
    const int w = NetworkInput::ScaledSide(image.width, pass.scale);
    const int h = NetworkInput::ScaledSide(image.height, pass.scale);
    net.Prepare(RoundUp(w, BlazeNetwork::kSideMultiple), RoundUp(h, BlazeNetwork::kSideMultiple));
    input.Fill(image, pass.scale, net);
    if (!net.Run(stop)) return false;
    Decode({pass.scale, 0, 0, w, h, pass.minFace, pass.maxFace}, floor, candidates);
  }
  nms.Merge(candidates, merged);
  const float first = passes.front().scale;
  const int looks =
      static_cast<int>(std::ceil(double(image.width) * image.height * first * first / settings.verifyPixels));
  for (FaceCandidate& face : merged) {
    if (face.Width() * first < settings.verifyMaxWidth && face.score >= settings.verifyFloor && secondLooks < looks) {
      ++secondLooks;
      const float scale =
          std::clamp(settings.verifyFaceWidth / std::max(face.Width(), 1.0f), std::max(first, 0.5f), 3.0f * first);
      if (!Verify(image, scale, face, stop)) {
        faces.clear();
        return false;
      }
    }
    if (face.score >= settings.minScore) faces.push_back(face);
  }
  // Second looks change scores: best first again (a stable sort would allocate).
  std::sort(faces.begin(), faces.end(), [](const FaceCandidate& a, const FaceCandidate& b) {
    return a.score > b.score || (a.score == b.score && a.x0 < b.x0);
  });
  return true;
}

bool FaceDetector::Verify(const BgrImage& image, float scale, FaceCandidate& face, const std::atomic<bool>* stop) {
  const int side = settings.verifyWindow;
  const int w = NetworkInput::ScaledSide(image.width, scale), h = NetworkInput::ScaledSide(image.height, scale);
  const float cx = (face.x0 + face.x1) * 0.5f * scale, cy = (face.y0 + face.y1) * 0.5f * scale;
  const int left = std::clamp(static_cast<int>(std::lround(cx - side * 0.5f)), 0, std::max(w - side, 0));
  const int top = std::clamp(static_cast<int>(std::lround(cy - side * 0.5f)), 0, std::max(h - side, 0));
  net.Prepare(side, side);
  input.Fill(image, scale, net, left, top);
  if (!net.Run(stop)) return false;
  window.clear();
  Decode({scale, left, top, std::min(w - left, side), std::min(h - top, side), 0, std::numeric_limits<float>::max(),
          settings.verifyOffset},
         settings.minScore, window);
  const FaceCandidate* best = nullptr;
  for (const FaceCandidate& c : window)
    if (IntersectionOverUnion(c, face) >= 0.3f && (!best || c.score > best->score)) best = &c;
  if (best)
    face = *best;
  else
    face.score = 0;
  return true;
}

double FaceDetector::PassCost(int width, int height) const {
  std::vector<DetectionPass> plan;
  PlanPasses(width, height, settings.passes, plan);
  const double side = settings.passes.trainedSide;
  double cost = 0;
  for (const DetectionPass& pass : plan)
    cost += RoundUp(NetworkInput::ScaledSide(width, pass.scale), BlazeNetwork::kSideMultiple) *
            double(RoundUp(NetworkInput::ScaledSide(height, pass.scale), BlazeNetwork::kSideMultiple)) / (side * side);
  return cost;
}

// Anchors are the head cells' centres; regressors are offsets and sizes in copy pixels.
void FaceDetector::Decode(const Region& region, float minScore, std::vector<FaceCandidate>& out) {
  const float floor = ScoreScale::LowestRaw(minScore);
  const float toFrame = 1.0f / region.scale;
  for (int h = 0; h < net.HeadCount(); ++h) {
    const BlazeNetwork::Head head = net.HeadOutput(h);
    for (int cy = 0; cy < head.rows; ++cy)
      for (int cx = 0; cx < head.columns; ++cx) {
        const float* cell = head.data + (size_t(cy) * head.columns + cx) * head.channels;
        const float ax = (cx + 0.5f) * head.stride, ay = (cy + 0.5f) * head.stride;
        for (int a = 0; a < head.anchors; ++a) {
          if (!(cell[a] >= floor)) continue;
          const float* r = cell + head.anchors + a * BlazeNetwork::kRegressors;
          const float x = ax + r[0], y = ay + r[1];
          const float width = r[2] * toFrame;
          if (!(width >= region.minFace && width <= region.maxFace && r[3] > 0)) continue;
          // The step from the picture to the black margin beyond its right and bottom edges makes the
          // network see small faces there (measured: 14 to 19 pixel boxes scoring up to 0.6 at the
          // bottom of the portraits); a box reaching into the margin by more than a tenth of its
          // size is one of them, or a face too cut off to place landmarks on.
          if (x + r[2] * 0.4f >= region.contentWidth || y + r[3] * 0.4f >= region.contentHeight) continue;
          FaceCandidate c;
          // The scale was tuned on what the network sees at a frame's own size or smaller; faces in
          // an enlarged copy are judged by their size in the frame.
          c.score = ScoreScale::FromRaw(cell[a] - region.offset, r[2] / std::max(region.scale, 1.0f));
          if (c.score < minScore) continue;
          const float ox = region.left + x, oy = region.top + y;
          c.x0 = (ox - r[2] * 0.5f) * toFrame;
          c.x1 = (ox + r[2] * 0.5f) * toFrame;
          c.y0 = (oy - r[3] * 0.5f) * toFrame;
          c.y1 = (oy + r[3] * 0.5f) * toFrame;
          for (int k = 0; k < FaceCandidate::kKeypointCount; ++k)
            c.keypoints[k] = {(region.left + ax + r[4 + 2 * k]) * toFrame, (region.top + ay + r[5 + 2 * k]) * toFrame};
          out.push_back(c);
        }
      }
  }
}

}  // namespace zol
