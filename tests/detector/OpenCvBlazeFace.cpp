/*
 * Runs the ONNX BlazeFace model through OpenCV DNN on the CPU as a reference: the constructor
 * loads it from the source tree, and Run feeds one kSide by kSide RGB image and keeps four named
 * outputs.
 */
#include "OpenCvBlazeFace.h"

#include <cstring>
#include <string>

namespace zoltest {

OpenCvBlazeFace::OpenCvBlazeFace()
    : net(cv::dnn::readNetFromONNX(std::string(ZOL_SOURCE_DIR) + "/assets/blazeface_onnx.bin")) {
  net.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
  net.setPreferableTarget(cv::dnn::DNN_TARGET_CPU);
}

void OpenCvBlazeFace::Run(const std::vector<float>& rgb) {
  const int shape[] = {1, kSide, kSide, 3};
  cv::Mat input(4, shape, CV_32F);
  std::memcpy(input.ptr<float>(), rgb.data(), sizeof(float) * kSide * kSide * 3);
  net.setInput(input);
  net.forward(outputs, std::vector<cv::String>{"Identity:0", "Identity_1:0", "Identity_2:0", "Identity_3:0"});
}

}  // namespace zoltest
