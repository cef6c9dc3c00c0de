#pragma once
// Turns the detector's irregular stream of results into a short, stable list of faces that keep their numbers,
// glide instead of jumping, and fade in and out.
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "DetectedFace.h"
#include "DetectionExchange.h"

// All positions in frame coordinates (x right, y up, 0..1).
struct TrackedFace {
  std::array<float, 4> box{};        // smoothed x0, y0, x1, y1
  std::array<float, 4> targetBox{};  // box of the last matched detection
  float alpha = 0.0f;                // visibility 0..1
  float score = 0.0f;                // score of the last matched detection
  float age = 0.0f;                  // seconds since the track started, counted at 60 frames a second
  int32_t id = 0;
  int32_t misses = 0;  // new results in a row that did not match
  std::array<float, 4> eyes{};
  std::array<float, 4> targetEyes{};
  std::array<float, 4> noseMouth{};
  std::array<float, 4> targetNoseMouth{};
  // Label numbers cached between refreshes so they change at a readable pace.
  int32_t labelX = -1;
  int32_t labelY = -1;
  int32_t labelScore = -1;
  double labelTime = -1.0;  // steady-clock seconds of the last refresh
};

struct TrackerSettings {
  bool strictFaces = true;
  float minConfidence = 0.45f;
  float maxBoxSize = 0.6f;
  float smooth = 0.6f;
};

class FaceTracker {
 public:
  static constexpr int kMaxFaces = 24;  // the shader's MAXF

  FaceTracker();

  // One frame: takes a newly published result if there is one, then smooths, fades and ages every track.
  // Also stores the strict flag in `strictFaces`, where the worker reads it. A NaN setting counts as
  // its default and `smooth` is held to 0..1; detections with a non-finite number are ignored.
  void Step(const TrackerSettings& settings, DetectionExchange& exchange, std::atomic<bool>& strictFaces);

  const std::vector<TrackedFace>& tracks() const { return tracks_; }
  // The label cache fields are written by the label code in the same frame.
  std::vector<TrackedFace>& tracks() { return tracks_; }
  int32_t nextFaceId() const { return nextFaceId_; }
  int32_t consumedGeneration() const { return consumedGeneration_; }

 private:
  bool TakeNewResult(DetectionExchange& exchange);
  void Match(const TrackerSettings& settings);
  void StartTracks(const TrackerSettings& settings);
  void SmoothFadeAge(float smooth);
  void RemoveLost();
  bool Eligible(size_t detection, const TrackerSettings& settings) const;

  std::vector<TrackedFace> tracks_;
  int32_t nextFaceId_ = 1;
  int32_t consumedGeneration_ = 0;
  std::vector<DetectedFace> detections_;  // copy of the result being matched; capacity kept between results
  std::vector<bool> claimed_;
};
