#pragma once
// The background thread that runs the face detector on frames handed over through a DetectionExchange.
#include <atomic>
#include <thread>

#include "DetectionExchange.h"
#include "FaceDetectCnn.h"

using FaceDetectFn = int* (*)(unsigned char* resultBuffer, unsigned char* bgr, int width, int height, int step);

class DetectionWorker {
 public:
  static constexpr int kResultBufferBytes = kFaceDetectResultBytes;
  static constexpr int kMaxRecords = 64;

  // `strictFaces` is written by the render thread every frame and read here without the exchange lock.
  // `detect` is the detector; only tests pass another one.
  DetectionWorker(DetectionExchange& exchange, const std::atomic<bool>& strictFaces,
                  FaceDetectFn detect = facedetect_cnn);
  ~DetectionWorker();
  DetectionWorker(const DetectionWorker&) = delete;
  DetectionWorker& operator=(const DetectionWorker&) = delete;

  // Clears the stop request and starts the thread; does nothing while a thread is running. False
  // when the system cannot start a thread.
  bool Start();
  // Asks the thread to end and joins it. A detection in progress stops after the network layer it
  // is in and publishes nothing: its frame stays pending for the next worker.
  void Stop() noexcept;
  bool Running() const { return thread_.joinable(); }

 private:
  void Run() noexcept;
  // Waits for frames and detects until asked to stop; throws what the detector or an allocation throws.
  void DetectFrames();
  // After a fault: the frame in hand is answered with an empty result, so nobody waits for it, and
  // the next frame or stop request is awaited. False when the thread should end.
  bool AbandonFrame() noexcept;

  DetectionExchange& exchange_;
  const std::atomic<bool>& strictFaces_;
  FaceDetectFn detect_;
  std::atomic<bool> stopNow_{false};  // the stop request, readable by the detector without the lock
  std::thread thread_;
};
