#include "FaceDetector.h"

#include <algorithm>
#include <memory>
#include <opencv2/imgproc.hpp>

namespace zol {

FaceDetector::FaceDetector(const DetectorSettings& settings) : settings(settings) {}

FaceDetector& FaceDetector::ForThisThread() {
  thread_local std::unique_ptr<FaceDetector> detector = std::make_unique<FaceDetector>();
  return *detector;
}

const std::vector<FaceCandidate>& FaceDetector::Detect(const cv::Mat& bgr) {
  candidates.clear();
  net.Detect(bgr, {{0, 0}, 1.0f}, settings.wholeFrameContent, settings.minScore, candidates);
  float toFrame = 1.0f;
  for (size_t k = 0;; ++k) {
    const cv::Mat& level = k == 0 ? bgr : pyramid[k - 1];
    if (!NeedsTiles(level.cols, level.rows, settings.tiles)) break;
    DetectInLevel(level, toFrame);
    if (pyramid.size() <= k) pyramid.resize(k + 1);
    // `level` may point into `pyramid`, which the resize above can move: index again.
    const cv::Mat& source = k == 0 ? bgr : pyramid[k - 1];
    cv::resize(source, pyramid[k], cv::Size(source.cols / 2, source.rows / 2), 0, 0, cv::INTER_AREA);
    toFrame *= 2.0f;
  }
  nms.Merge(candidates, faces);
  return faces;
}

int FaceDetector::PassCount(int width, int height) const {
  int passes = 1;
  std::vector<cv::Rect> plan;
  for (; NeedsTiles(width, height, settings.tiles); width /= 2, height /= 2) {
    PlanTiles(width, height, settings.tiles, plan);
    passes += static_cast<int>(plan.size());
  }
  return passes;
}

void FaceDetector::DetectInLevel(const cv::Mat& level, float toFrame) {
  PlanTiles(level.cols, level.rows, settings.tiles, tiles);
  for (const cv::Rect& tile : tiles) {
    tileFaces.clear();
    const cv::Point2f origin(tile.x * toFrame, tile.y * toFrame);
    net.Detect(level(tile), {origin, toFrame}, BlazeFaceNet::kInputSize, settings.minScore, tileFaces);
    for (const FaceCandidate& face : tileFaces)
      if (KeepFromTile(face, tile, level.size(), toFrame)) candidates.push_back(face);
  }
}

// Faces that run into an edge shared with a neighbour are left to that neighbour, which sees them
// whole; big faces are left to the coarser levels.
bool FaceDetector::KeepFromTile(const FaceCandidate& face, const cv::Rect& tile, cv::Size level, float toFrame) const {
  if (face.Width() > settings.maxTileFace * toFrame) return false;
  const float m = settings.tileEdgeMargin * toFrame;
  const float left = tile.x * toFrame, top = tile.y * toFrame;
  const float right = (tile.x + tile.width) * toFrame, bottom = (tile.y + tile.height) * toFrame;
  const bool cut = (tile.x > 0 && face.x0 < left + m) || (tile.y > 0 && face.y0 < top + m) ||
                   (tile.x + tile.width < level.width && face.x1 > right - m) ||
                   (tile.y + tile.height < level.height && face.y1 > bottom - m);
  return !cut;
}

}  // namespace zol
