#include "DetectionWorker.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

#include "DetectionMapping.h"

namespace {

// One detector record: score in percent, box x, y, w, h, then five landmarks (two eyes, nose tip, two mouth
// corners), all in pixels of the detector's image with y downward.
using Record = std::array<int16_t, 16>;

// The detector wants blue, green, red with the top row first; the captured frame is RGBA bottom row first.
void ConvertToBgrTopFirst(const std::vector<uint8_t>& rgba, int width, int height, std::vector<uint8_t>& bgr) {
  bgr.resize(static_cast<size_t>(width) * height * 3);
  const size_t sourceStride = static_cast<size_t>(width) * 4;
  uint8_t* out = bgr.data();
  for (int r = 0; r < height; ++r) {
    const uint8_t* in = rgba.data() + sourceStride * (height - 1 - r);
    for (int x = 0; x < width; ++x, in += 4, out += 3) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
    }
  }
}

DetectedFace ToDetectedFace(const Record& r, int width, int height) {
  const zol::FrameFace f = zol::ToFrameCoordinates(r.data(), width, height);
  DetectedFace face;
  face.box = {f.x0, f.y0, f.x1, f.y1};
  face.score = f.score;
  face.eyes = {f.eye1X, f.eye1Y, f.eye2X, f.eye2Y};
  face.noseMouth = {f.noseX, f.noseY, f.mouthX, f.mouthY};
  return face;
}

// Reads the detector's result (count, then 32-byte records) into `faces`; copies avoid aliasing the byte buffer.
void CollectFaces(const int* result, int width, int height, bool strict, std::vector<DetectedFace>& faces) {
  faces.clear();
  if (result == nullptr || *result <= 0) return;
  const int count = std::min(*result, DetectionWorker::kMaxRecords);
  const auto* records = reinterpret_cast<const unsigned char*>(result) + sizeof(int32_t);
  for (int i = 0; i < count; ++i) {
    Record record;
    std::memcpy(record.data(), records + i * sizeof(Record), sizeof(Record));
    if (strict && !zol::IsPlausibleFace(record.data())) continue;
    faces.push_back(ToDetectedFace(record, width, height));
  }
}

}  // namespace

DetectionWorker::DetectionWorker(DetectionExchange& exchange, const std::atomic<bool>& strictFaces, FaceDetectFn detect)
    : exchange_(exchange), strictFaces_(strictFaces), detect_(detect) {}

DetectionWorker::~DetectionWorker() {
  Stop();
}

bool DetectionWorker::Start() {
  if (thread_.joinable()) return true;
  {
    std::lock_guard lock(exchange_.mutex);
    exchange_.stopRequested = false;
  }
  stopNow_.store(false);
  try {
    thread_ = std::thread(&DetectionWorker::Run, this);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

void DetectionWorker::Stop() noexcept {
  stopNow_.store(true);
  {
    std::lock_guard lock(exchange_.mutex);
    exchange_.stopRequested = true;
  }
  exchange_.condition.notify_all();
  if (!thread_.joinable()) return;
  try {
    thread_.join();
  } catch (const std::system_error&) {
    // Only a thread that cannot be joined at all gets here; letting it go beats ending the host.
    thread_.detach();
  }
}

// Nothing thrown while detecting ends the thread: the frame is answered empty and the worker waits
// for the next one.
void DetectionWorker::Run() noexcept {
  zol::SetDetectionStopFlag(&stopNow_);
  for (;;) {
    try {
      DetectFrames();
      return;
    } catch (...) {
      if (!AbandonFrame()) return;
    }
  }
}

bool DetectionWorker::AbandonFrame() noexcept {
  try {
    std::unique_lock lock(exchange_.mutex);
    if (exchange_.framePending) {
      exchange_.publishedFaces.clear();
      ++exchange_.resultGeneration;
      exchange_.framePending = false;
    }
    // Tried again only with the next frame, so a fault that repeats cannot spin.
    exchange_.condition.wait(lock, [this] { return exchange_.framePending || exchange_.stopRequested; });
    return !exchange_.stopRequested;
  } catch (...) {
    return false;
  }
}

void DetectionWorker::DetectFrames() {
  std::vector<unsigned char> resultBuffer(kResultBufferBytes, 0);
  std::vector<uint8_t> frame;
  std::vector<uint8_t> bgr;
  std::vector<DetectedFace> faces;
  faces.reserve(kMaxRecords);
  for (;;) {
    int width = 0;
    int height = 0;
    {
      std::unique_lock lock(exchange_.mutex);
      exchange_.condition.wait(lock, [this] { return exchange_.framePending || exchange_.stopRequested; });
      if (exchange_.stopRequested) return;
      frame.assign(exchange_.pendingFrame.begin(), exchange_.pendingFrame.end());
      width = exchange_.pendingWidth;
      height = exchange_.pendingHeight;
    }
    faces.clear();
    // A frame whose bytes do not match its size cannot be converted; it publishes an empty result.
    if (width > 0 && height > 0 && frame.size() >= static_cast<size_t>(width) * height * 4) {
      ConvertToBgrTopFirst(frame, width, height, bgr);
      const int* result = detect_(resultBuffer.data(), bgr.data(), width, height, width * 3);
      // A detection cut short by a stop is no result: the frame stays pending for the next worker.
      if (stopNow_.load()) return;
      CollectFaces(result, width, height, strictFaces_.load(std::memory_order_relaxed), faces);
    }
    {
      std::lock_guard lock(exchange_.mutex);
      exchange_.publishedFaces.swap(faces);
      ++exchange_.resultGeneration;
      exchange_.framePending = false;
    }
  }
}
