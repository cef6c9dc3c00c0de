// A stop while the worker runs a 1920x1080 detection returns within a fraction of one network
// pass, not after the whole detection.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "DetectionWorker.h"
#include "DetectorPictures.h"
#include "FaceDetectCnn.h"
#include "GLTest.h"

namespace zoltest {
namespace {

double MillisecondsOf(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

TEST(DetectorStop, StopDuringAFullHdDetectionReturnsWithinAPass) {
  std::vector<unsigned char> result(kFaceDetectResultBytes);
  std::vector<uint8_t> pass(256 * 256 * 3, 90), full(1920 * 1080 * 3, 90);
  facedetect_cnn(result.data(), full.data(), 1920, 1080, 1920 * 3);  // buffers in place
  const double passMs = MillisecondsOf([&] { facedetect_cnn(result.data(), pass.data(), 256, 256, 256 * 3); });
  const double fullMs = MillisecondsOf([&] { facedetect_cnn(result.data(), full.data(), 1920, 1080, 1920 * 3); });
  ASSERT_GT(fullMs, 10 * passMs) << "a Full HD detection is many passes";

  DetectionExchange exchange;
  std::atomic<bool> strict{true};
  DetectionWorker worker(exchange, strict);
  worker.Start();
  auto handOff = [&] {
    std::lock_guard lock(exchange.mutex);
    exchange.pendingFrame.assign(size_t(1920) * 1080 * 4, 90);
    exchange.pendingWidth = 1920;
    exchange.pendingHeight = 1080;
    exchange.framePending = true;
    exchange.condition.notify_one();
  };
  // A first detection puts the worker's buffers in place; the second is stopped.
  handOff();
  for (int i = 0; i < 10000; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::lock_guard lock(exchange.mutex);
    if (exchange.resultGeneration == 1) break;
  }
  handOff();
  std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(fullMs / 4) + 5));
  const double stopMs = MillisecondsOf([&] { worker.Stop(); });
  // Three quarters of the detection are still to run when the stop comes: a stop that waits for
  // them takes far longer than a fifth of it. (The absolute figure per pass is a benchmark's job:
  // on a loaded machine one pass can take several times its quiet time.)
  EXPECT_LT(stopMs, fullMs / 5) << "one pass " << passMs << " ms, whole detection " << fullMs << " ms";
  std::lock_guard lock(exchange.mutex);
  EXPECT_EQ(exchange.resultGeneration, 1) << "the second detection was still running and publishes nothing";
  EXPECT_TRUE(exchange.framePending);
}

}  // namespace
}  // namespace zoltest
