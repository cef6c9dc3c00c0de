#pragma once
// The face detector of one thread. One network pass sees the whole frame and finds the big
// faces. Frames larger than one pass resolves are also searched in an image pyramid (full
// resolution, half, quarter, ...): each level is covered with overlapping tiles at that level's
// own resolution, so small faces reach the network at a size it resolves. Every pass's findings
// are merged into one list with weighted non-maximum suppression.
#include <opencv2/core.hpp>
#include <vector>

#include "BlazeFaceNet.h"
#include "FaceCandidate.h"
#include "TilePlan.h"
#include "WeightedNms.h"

namespace zol {

struct DetectorSettings {
  // Measured on the sample photos and variants of them (smaller, mirrored, darker, side by side):
  // their faces score 0.92 or more, the coffee cup and the cat at most 0.69. Small faces score
  // lower: at this threshold 85% of 16-pixel faces and all from 20 pixels up are found (640x360).
  float minScore = 0.75f;
  // The whole frame spans this much of the network input, inside a black border: measured, this
  // keeps scores of real faces high and of face-like things (a cat's face) low when the picture
  // is dominated by one large subject.
  int wholeFrameContent = 224;
  TileSettings tiles;
  // A tile's face closer than this to an edge the tile shares with a neighbour is probably cut
  // off; the neighbour sees it whole.
  int tileEdgeMargin = 2;
  // Tiles look for small faces only (in level pixels); bigger ones are the coarser passes' job, and
  // a tile filled by one large face-like subject is where false faces come from.
  int maxTileFace = 64;
};

class FaceDetector {
 public:
  explicit FaceDetector(const DetectorSettings& settings = {});

  // Faces in a BGR picture, best first, in its pixels. The list lives until the next call.
  const std::vector<FaceCandidate>& Detect(const cv::Mat& bgr);

  // How many network passes a width x height frame costs.
  int PassCount(int width, int height) const;

  // The detector that belongs to the calling thread, made (and warmed up) on first use.
  static FaceDetector& ForThisThread();

 private:
  void DetectInLevel(const cv::Mat& level, float toFrame);
  bool KeepFromTile(const FaceCandidate& face, const cv::Rect& tile, cv::Size level, float toFrame) const;

  DetectorSettings settings;
  BlazeFaceNet net;
  WeightedNms nms;
  std::vector<cv::Mat> pyramid;
  std::vector<cv::Rect> tiles;
  std::vector<FaceCandidate> tileFaces, candidates, faces;
};

}  // namespace zol
