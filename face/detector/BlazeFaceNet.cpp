/*
 * Runs the embedded BlazeFace ONNX model through OpenCV's DNN module on the CPU and turns its
 * outputs into face candidates in the caller's frame pixels. Detect letterboxes the picture into
 * the persistent float input with Fill, runs the network into `outputs`, then Decode reads those
 * four tensors against the anchor table. `input` and `inputView` share memory, so what Fill writes
 * through the view is what the network reads. The constructor's warm-up pass also checks each
 * output's element count, which Decode's indexing relies on.
 */
#include "BlazeFaceNet.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "BlazeFaceAnchors.h"
#include "Embedded.h"

ZOL_EMBEDDED(blazeface_onnx);

namespace zol {
namespace {

constexpr float kInputSizeF = BlazeFaceNet::kInputSize;
constexpr int kRegressorsPerAnchor = 16;

float Sigmoid(float raw) {
  return 1.0f / (1.0f + std::exp(-std::clamp(raw, -100.0f, 100.0f)));
}

// Only the element count and float type are checked, not the dimension layout; a throw here makes
// the constructor fail.
void RequireElements(const cv::Mat& m, size_t expected) {
  if (m.total() != expected || m.type() != CV_32F) throw std::runtime_error("unexpected BlazeFace output shape");
}

}  // namespace

BlazeFaceNet::BlazeFaceNet()
    : net(cv::dnn::readNetFromONNX(reinterpret_cast<const char*>(blazeface_onnx), blazeface_onnx_size)),
      outputNames{"Identity:0", "Identity_1:0", "Identity_2:0", "Identity_3:0"} {
  net.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
  net.setPreferableTarget(cv::dnn::DNN_TARGET_CPU);
  const int shape[] = {1, kInputSize, kInputSize, 3};
  input.create(4, shape, CV_32F);
  inputView = cv::Mat(kInputSize, kInputSize, CV_32FC3, input.ptr<float>());
  inputView.setTo(cv::Scalar::all(-1));
  resized.create(kInputSize, kInputSize, CV_8UC3);
  rgb.create(kInputSize, kInputSize, CV_8UC3);
  net.setInput(input);
  // The order of outputNames fixes outputs[0..3] as fine scores, coarse scores, fine regressors
  // and coarse regressors, which the checks below enforce.
  net.forward(outputs, outputNames);
  RequireElements(outputs[0], kBlazeFaceFineAnchors);
  RequireElements(outputs[1], kBlazeFaceCoarseAnchors);
  RequireElements(outputs[2], kBlazeFaceFineAnchors * kRegressorsPerAnchor);
  RequireElements(outputs[3], kBlazeFaceCoarseAnchors * kRegressorsPerAnchor);
}

void BlazeFaceNet::Detect(const cv::Mat& bgr, Placement placement, int contentSize, float minScore,
                          std::vector<FaceCandidate>& out) {
  const Letterbox box = Fill(bgr, std::clamp(contentSize, 1, kInputSize));
  net.setInput(input);
  net.forward(outputs, outputNames);
  Decode(box, placement, minScore, out);
}

BlazeFaceNet::Letterbox BlazeFaceNet::Fill(const cv::Mat& bgr, int contentSize) {
  Letterbox box;
  // Example: a 1920x1080 picture with contentSize 256 gives scale 256 / 1920 = 0.1333, w = 256, h
  // = 144, left = 0 and top = 56.
  box.scale = static_cast<float>(contentSize) / std::max(bgr.cols, bgr.rows);
  const int w = std::clamp(static_cast<int>(std::lround(bgr.cols * box.scale)), 1, contentSize);
  const int h = std::clamp(static_cast<int>(std::lround(bgr.rows * box.scale)), 1, contentSize);
  const int left = (kInputSize - w) / 2, top = (kInputSize - h) / 2;
  box.padX = static_cast<float>(left);
  box.padY = static_cast<float>(top);
  // Outside the content, the input still holds whatever an earlier pass of another size drew, so
  // it is reset to -1 (black after the -1..1 mapping). A content covering all 256x256 overwrites
  // everything and skips this.
  if (w < kInputSize || h < kInputSize) inputView.setTo(cv::Scalar::all(-1));

  // Views into fixed 256x256 buffers: passes of different sizes reuse the same memory.
  const cv::Rect content(0, 0, w, h);
  cv::Mat source = bgr;
  if (w != bgr.cols || h != bgr.rows) {
    source = resized(content);
    // Area averaging only where bilinear would alias: it costs several times more.
    cv::resize(bgr, source, content.size(), 0, 0, box.scale < 0.5f ? cv::INTER_AREA : cv::INTER_LINEAR);
  }
  cv::Mat rgbView = rgb(content);
  cv::cvtColor(source, rgbView, cv::COLOR_BGR2RGB);
  cv::Mat target = inputView(cv::Rect(left, top, w, h));
  // x / 127.5 - 1 maps 0..255 to -1..1, written straight into the network input through inputView.
  rgbView.convertTo(target, CV_32F, 1.0 / 127.5, -1.0);
  return box;
}

void BlazeFaceNet::Decode(const Letterbox& box, Placement placement, float minScore,
                          std::vector<FaceCandidate>& out) const {
  const auto& anchors = BlazeFaceAnchors();
  // Comparing raw logits with logit(minScore) saves a sigmoid per rejected anchor. A minScore of 0
  // gives -infinity, so every finite score passes, and the negated >= test below also drops NaN
  // scores.
  const float minRaw = std::log(minScore / (1.0f - minScore));
  // From network pixels back to the caller's image.
  const float toFrame = placement.scale / box.scale;
  // Example, with padX 0, box.scale 0.1333 and a placement of scale 1 at the origin: v = 0.5 is
  // 128 network pixels, hence 960 frame pixels.
  auto mapX = [&](float v) { return (v * kInputSizeF - box.padX) * toFrame + placement.origin.x; };
  auto mapY = [&](float v) { return (v * kInputSizeF - box.padY) * toFrame + placement.origin.y; };
  for (int grid = 0; grid < 2; ++grid) {
    const float* scores = outputs[grid].ptr<float>();
    const float* regressors = outputs[grid + 2].ptr<float>();
    const int count = grid == 0 ? kBlazeFaceFineAnchors : kBlazeFaceCoarseAnchors;
    const int firstAnchor = grid == 0 ? 0 : kBlazeFaceFineAnchors;
    for (int i = 0; i < count; ++i) {
      if (!(scores[i] >= minRaw)) continue;
      const FacePoint a = anchors[firstAnchor + i];
      // Regressors are offsets from the anchor in network pixels, so dividing by 256 brings them
      // to the anchors' 0..1 units.
      const float* r = regressors + i * kRegressorsPerAnchor;
      const float cx = a.x + r[0] / kInputSizeF, cy = a.y + r[1] / kInputSizeF;
      const float hw = r[2] / kInputSizeF * 0.5f, hh = r[3] / kInputSizeF * 0.5f;
      FaceCandidate c;
      c.score = Sigmoid(scores[i]);
      c.x0 = mapX(cx - hw);
      c.y0 = mapY(cy - hh);
      c.x1 = mapX(cx + hw);
      c.y1 = mapY(cy + hh);
      for (int k = 0; k < FaceCandidate::kKeypointCount; ++k)
        c.keypoints[k] = {mapX(a.x + r[4 + 2 * k] / kInputSizeF), mapY(a.y + r[5 + 2 * k] / kInputSizeF)};
      out.push_back(c);
    }
  }
}

}  // namespace zol
