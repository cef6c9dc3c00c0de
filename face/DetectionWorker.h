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

  // Clears the stop request and starts the thread; does nothing while a thread is running.
  void Start();
  // Asks the thread to end and joins it. A detection in progress stops after the network layer it
  // is in and publishes nothing: its frame stays pending for the next worker.
  void Stop();
  bool Running() const { return thread_.joinable(); }

 private:
  void Run();

  DetectionExchange& exchange_;
  const std::atomic<bool>& strictFaces_;
  FaceDetectFn detect_;
  std::atomic<bool> stopNow_{false};  // the stop request, readable by the detector without the lock
  std::thread thread_;
};
