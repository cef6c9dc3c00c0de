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
  // Small faces get a second look: the network runs once more on a window around each, enlarged
  // so the face is `verifyFaceWidth` pixels wide, and that view decides the face's score, box and
  // landmarks. At their own size the network finds many small faces only faintly and sees a few
  // where there are none; enlarged, it tells them apart (measured on the crowds: recall at 20
  // pixels 83 % at the frame's own size, 94 % after the second look, with fewer false faces).
  float verifyFloor = 0.15f;    // small faces scoring less are not looked at again
  float verifyMaxWidth = 28;    // faces narrower than this (first copy's pixels) are small
  float verifyFaceWidth = 32;   // their width in the enlarged window
  int verifyWindow = 64;        // the window's side, in network input pixels
  double verifyPixels = 16384;  // one second look at most per this many pixels of the first copy
  // The enlarged view makes faint face-like texture look more like a face than the frame's own
  // size does: its raw score counts for this much less (tuned on the portraits and the crowds).
  float verifyOffset = 0.45f;
};

class FaceDetector {
 public:
  explicit FaceDetector(const DetectorSettings& settings = {});

  // Finds the faces of a picture; Faces() lists them best first, in its pixels. Returns false, with
  // no faces, when the network cannot run or `stop` was raised before the detection ended (it is
  // checked between the network's layers).
  bool Detect(const BgrImage& image, const std::atomic<bool>* stop = nullptr);
  const std::vector<FaceCandidate>& Faces() const { return faces; }
  // How many small faces the last detection looked at again.
  int SecondLooks() const { return secondLooks; }

  // What one detection of a width x height frame costs, in passes of the trained input size.
  double PassCost(int width, int height) const;

  // The detector that belongs to the calling thread, made on first use.
  static FaceDetector& ForThisThread();

 private:
  // Candidates of the network's last run into `out`: its input was the picture scaled by `scale`
  // from copy pixel (left, top) on, the picture covering contentWidth x contentHeight of it.
  struct Region {
    float scale;
    int left, top, contentWidth, contentHeight;
    float minFace, maxFace;  // face widths kept, frame pixels
    float offset = 0;        // taken off the raw scores before they are calibrated
  };
  void Decode(const Region& region, float minScore, std::vector<FaceCandidate>& out);
  // The network on a window around a small face, enlarged by `scale`; the face becomes what the
  // window shows of it (score 0 for nothing). False when `stop` was raised.
  bool Verify(const BgrImage& image, float scale, FaceCandidate& face, const std::atomic<bool>* stop);

  DetectorSettings settings;
  BlazeNetwork net;
  NetworkInput input;
  WeightedNms nms;
  std::vector<DetectionPass> passes;
  std::vector<FaceCandidate> candidates, merged, faces, window;
  int secondLooks = 0;
};

// The embedded BlazeFace weights, parsed once per process; empty blocks when they do not parse.
const BlazeWeights& EmbeddedBlazeFace();

}  // namespace zol
