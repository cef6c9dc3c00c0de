#include "FaceDetector.h"

#include <algorithm>
#include <cmath>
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
  if (EmbeddedBlazeFace().blocks.empty()) return false;
  PlanPasses(image.width, image.height, settings.passes, passes);
  for (const DetectionPass& pass : passes) {
    const int w = NetworkInput::ScaledSide(image.width, pass.scale);
    const int h = NetworkInput::ScaledSide(image.height, pass.scale);
    net.Prepare(RoundUp(w, BlazeNetwork::kSideMultiple), RoundUp(h, BlazeNetwork::kSideMultiple));
    input.Fill(image, pass.scale, net);
    if (!net.Run(stop)) {
      candidates.clear();
      return false;
    }
    Decode(pass, w, h);
  }
  nms.Merge(candidates, faces);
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
void FaceDetector::Decode(const DetectionPass& pass, int contentWidth, int contentHeight) {
  const float floor = ScoreScale::LowestRaw(settings.minScore);
  const float toFrame = 1.0f / pass.scale;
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
          if (!(width >= pass.minFace && width <= pass.maxFace && r[3] > 0)) continue;
          // The step from the picture to the black margin beyond its right and bottom edges makes the
          // network see small faces there (measured: 14 to 19 pixel boxes scoring up to 0.6 at the
          // bottom of the portraits); a box reaching into the margin by more than a tenth of its
          // size is one of them, or a face too cut off to place landmarks on.
          if (x + r[2] * 0.4f >= contentWidth || y + r[3] * 0.4f >= contentHeight) continue;
          FaceCandidate c;
          // The scale was tuned on what the network sees at a frame's own size or smaller; faces in
          // an enlarged copy are judged by their size in the frame.
          c.score = ScoreScale::FromRaw(cell[a], r[2] / std::max(pass.scale, 1.0f));
          if (c.score < settings.minScore) continue;
          c.x0 = (x - r[2] * 0.5f) * toFrame;
          c.x1 = (x + r[2] * 0.5f) * toFrame;
          c.y0 = (y - r[3] * 0.5f) * toFrame;
          c.y1 = (y + r[3] * 0.5f) * toFrame;
          for (int k = 0; k < FaceCandidate::kKeypointCount; ++k)
            c.keypoints[k] = {(ax + r[4 + 2 * k]) * toFrame, (ay + r[5 + 2 * k]) * toFrame};
          candidates.push_back(c);
        }
      }
  }
}

}  // namespace zol
