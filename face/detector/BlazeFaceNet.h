#pragma once
// One BlazeFace (back camera, 256x256) network and the buffers of one pass. Not thread-safe:
// each thread that detects owns one.
#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>
#include <vector>

#include "FaceCandidate.h"

namespace zol {

class BlazeFaceNet {
 public:
  static constexpr int kInputSize = 256;

  // Loads the embedded model and runs one warm-up pass (the first pass is several times slower).
  BlazeFaceNet();

  // Where a picture sits in the frame: frame = origin + picture pixel * scale.
  struct Placement {
    cv::Point2f origin;
    float scale = 1;
  };

  // Scales `bgr` (any size) so that its longer side spans `contentSize` pixels of the network
  // input, centred on black, runs the network and appends every anchor scoring at least
  // `minScore` to `out`, in frame pixels.
  void Detect(const cv::Mat& bgr, Placement placement, int contentSize, float minScore,
              std::vector<FaceCandidate>& out);

 private:
  struct Letterbox {
    float scale = 1, padX = 0, padY = 0;
  };
  Letterbox Fill(const cv::Mat& bgr, int contentSize);
  void Decode(const Letterbox& box, Placement placement, float minScore, std::vector<FaceCandidate>& out) const;

  cv::dnn::Net net;
  std::vector<cv::String> outputNames;
  std::vector<cv::Mat> outputs;
  cv::Mat input;         // [1, 256, 256, 3] float, RGB in -1..1
  cv::Mat inputView;     // the same memory as a 256x256 three-channel picture
  cv::Mat resized, rgb;  // 256x256; each pass uses its top-left corner
};

}  // namespace zol
