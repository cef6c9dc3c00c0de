#pragma once
// The test oracle: BlazeFace run by OpenCV DNN straight from the ONNX model, on one 256x256 input.
#include <opencv2/dnn.hpp>
#include <vector>

namespace zoltest {

class OpenCvBlazeFace {
 public:
  static constexpr int kSide = 256;

  OpenCvBlazeFace();  // loads assets/blazeface_onnx.bin
  // `rgb` is kSide x kSide pixels of red, green, blue in -1..1, the top row first. Fills the
  // raw scores and regressors of the 16x16 grid (2 anchors a cell) and the 8x8 grid (6 a cell).
  void Run(const std::vector<float>& rgb);
  const float* Scores(int grid) const { return outputs[grid].ptr<float>(); }
  const float* Regressors(int grid) const { return outputs[grid + 2].ptr<float>(); }

 private:
  cv::dnn::Net net;
  std::vector<cv::Mat> outputs;
};

}  // namespace zoltest
