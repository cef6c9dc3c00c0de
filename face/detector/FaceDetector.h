#pragma once
// The face detector of one thread: BlazeFace on our own engine, run on the scaled copies of the
// frame that PassPlan chooses; every copy's faces are merged with weighted non-maximum suppression.
#include <atomic>
#include <vector>

#include "BgrImage.h"
#include "BlazeNetwork.h"
#include "FaceCandidate.h"
#include "NetworkInput.h"
#include "PassPlan.h"
#include "ScoreScale.h"
#include "WeightedNms.h"

namespace zol {

struct DetectorSettings {
  // The lowest score reported, on the calibrated scale (ScoreScale.h): low enough that the
  // tracker's thresholds (Min_Confidence from 0.3 up, 0.3 for small faces) do the choosing.
  float minScore = 0.3f;
  PassSettings passes;
};

class FaceDetector {
 public:
  explicit FaceDetector(const DetectorSettings& settings = {});

  // Finds the faces of a picture; Faces() lists them best first, in its pixels. Returns false, with
  // no faces, when the network cannot run or `stop` was raised before the detection ended (it is
  // checked between the network's layers).
  bool Detect(const BgrImage& image, const std::atomic<bool>* stop = nullptr);
  const std::vector<FaceCandidate>& Faces() const { return faces; }

  // What one detection of a width x height frame costs, in passes of the trained input size.
  double PassCost(int width, int height) const;

  // The detector that belongs to the calling thread, made on first use.
  static FaceDetector& ForThisThread();

 private:
  void Decode(const DetectionPass& pass, int contentWidth, int contentHeight);

  DetectorSettings settings;
  BlazeNetwork net;
  NetworkInput input;
  WeightedNms nms;
  std::vector<DetectionPass> passes;
  std::vector<FaceCandidate> candidates, faces;
};

// The embedded BlazeFace weights, parsed once per process; empty blocks when they do not parse.
const BlazeWeights& EmbeddedBlazeFace();

}  // namespace zol
