/*
 * Turns each new detector result into updates of a persistent track list, and animates the tracks
 * every frame. Step sanitises the settings. Only when the exchange holds an unseen generation does
 * it copy the detections, drop unusable or oversized ones, let Match pair existing tracks with
 * them by box overlap, and let StartTracks open tracks from the eligible leftovers. detections_
 * and claimed_ are scratch shared by those two, so Match must run first or matched detections
 * would also start tracks. Smoothing, fading, ageing and removal run every frame, result or not.
 */
#include "FaceTracker.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMaxMisses = 4;  // a track fades out once it has missed more results than this
// Fraction of the gap to the goal alpha closed each frame: from 0 a new track reaches 0.18, then
// 0.3276.
constexpr float kFadeRate = 0.18f;
// Overlap a detection must exceed to match a track; boxes (0,0,2,2) and (1,1,3,3) give 1/7 ≈
// 0.143, too little.
constexpr float kMinOverlap = 0.15f;
constexpr float kSmallFaceWidth = 0.04f;
constexpr size_t kDetectionCapacity = 64;

float Width(const std::array<float, 4>& b) {
  return b[2] - b[0];
}

float IntersectionOverUnion(const std::array<float, 4>& a, const std::array<float, 4>& b) {
  const float ox = std::max(0.0f, std::min(a[2], b[2]) - std::max(a[0], b[0]));
  const float oy = std::max(0.0f, std::min(a[3], b[3]) - std::max(a[1], b[1]));
  const float intersection = ox * oy;
  const float areaA = (a[2] - a[0]) * (a[3] - a[1]);
  const float areaB = (b[2] - b[0]) * (b[3] - b[1]);
  const float unionArea = areaA + areaB - intersection;
  // Boxes with no area can give a union of 0; they then score no overlap instead of dividing by
  // zero.
  return unionArea > 0.0f ? intersection / unionArea : 0.0f;
}

bool IsFinite(const std::array<float, 4>& v) {
  return std::all_of(v.begin(), v.end(), [](float x) { return std::isfinite(x); });
}

// A detection the tracker can use: every number finite, so that no track ever holds NaN or infinity.
bool IsUsable(const DetectedFace& d) {
  return std::isfinite(d.score) && IsFinite(d.box) && IsFinite(d.eyes) && IsFinite(d.noseMouth);
}

float OrDefault(float value, float fallback) {
  return std::isnan(value) ? fallback : value;
}

// Settings as the host sent them, made safe: NaN reads as the default and `Smooth` stays within 0..1,
// so the smoothing rate stays between 0.07 and 0.65 and boxes move only toward their targets.
TrackerSettings Sanitised(const TrackerSettings& s) {
  const TrackerSettings defaults;
  TrackerSettings safe = s;
  safe.minConfidence = OrDefault(s.minConfidence, defaults.minConfidence);
  safe.maxBoxSize = OrDefault(s.maxBoxSize, defaults.maxBoxSize);
  safe.smooth = std::clamp(OrDefault(s.smooth, defaults.smooth), 0.0f, 1.0f);
  return safe;
}

void MoveToward(std::array<float, 4>& value, const std::array<float, 4>& target, float rate) {
  for (size_t i = 0; i < value.size(); ++i) value[i] += (target[i] - value[i]) * rate;
}

}  // namespace

FaceTracker::FaceTracker() {
  tracks_.reserve(kMaxFaces);
  detections_.reserve(kDetectionCapacity);
  claimed_.reserve(kDetectionCapacity);
}

void FaceTracker::Step(const TrackerSettings& hostSettings, DetectionExchange& exchange,
                       std::atomic<bool>& strictFaces) {
  const TrackerSettings settings = Sanitised(hostSettings);
  strictFaces.store(settings.strictFaces, std::memory_order_relaxed);
  if (TakeNewResult(exchange)) {
    std::erase_if(detections_,
                  [&](const DetectedFace& d) { return !IsUsable(d) || Width(d.box) > settings.maxBoxSize; });
    // Filtering comes first so claimed_ gets one slot per surviving detection; Match and
    // StartTracks index both with the same i.
    claimed_.assign(detections_.size(), false);
    Match(settings);
    StartTracks(settings);
  }
  SmoothFadeAge(settings.smooth);
  RemoveLost();
}

bool FaceTracker::TakeNewResult(DetectionExchange& exchange) {
  std::lock_guard lock(exchange.mutex);
  // Generations are compared only for equality, so any change counts as new; since
  // consumedGeneration_ starts at 0, a generation of 0 is never taken.
  if (exchange.resultGeneration == consumedGeneration_) return false;
  detections_.assign(exchange.publishedFaces.begin(), exchange.publishedFaces.end());
  consumedGeneration_ = exchange.resultGeneration;
  return true;
}

// Small faces get a lower bar in strict mode: the plausibility test already weeded out the false ones.
bool FaceTracker::Eligible(size_t detection, const TrackerSettings& settings) const {
  const DetectedFace& d = detections_[detection];
  const bool small = settings.strictFaces && Width(d.box) < kSmallFaceWidth;
  // With minConfidence 0.45 a small face needs max(0.20, 0.3) = 0.3; the 0.3 floor keeps the bar
  // from dropping lower.
  const float threshold = small ? std::max(settings.minConfidence - 0.25f, 0.3f) : settings.minConfidence;
  return d.score >= threshold;
}

// Greedy: each track in list order takes the unclaimed detection it overlaps most; ties go to the earlier one.
void FaceTracker::Match(const TrackerSettings& settings) {
  for (TrackedFace& track : tracks_) {
    int candidate = -1;
    // Starting best at kMinOverlap means an overlap of exactly 0.15 does not match.
    float best = kMinOverlap;
    for (size_t i = 0; i < detections_.size(); ++i) {
      if (claimed_[i] || !Eligible(i, settings)) continue;
      const float overlap = IntersectionOverUnion(detections_[i].box, track.targetBox);
      if (overlap > best) {
        best = overlap;
        candidate = static_cast<int>(i);
      }
    }
    if (candidate < 0) {
      // Misses count only unmatched results; frames without a new result leave them unchanged.
      ++track.misses;
      continue;
    }
    const DetectedFace& d = detections_[candidate];
    // Only the targets change here; the visible box and landmarks glide toward them in
    // SmoothFadeAge.
    track.targetBox = d.box;
    track.score = d.score;
    track.targetEyes = d.eyes;
    track.targetNoseMouth = d.noseMouth;
    track.misses = 0;
    claimed_[candidate] = true;
  }
}

void FaceTracker::StartTracks(const TrackerSettings& settings) {
  for (size_t i = 0; i < detections_.size(); ++i) {
    if (claimed_[i] || !Eligible(i, settings)) continue;
    if (tracks_.size() >= kMaxFaces) return;
    const DetectedFace& d = detections_[i];
    TrackedFace track;
    track.box = track.targetBox = d.box;
    track.score = d.score;
    track.id = nextFaceId_++;
    track.eyes = track.targetEyes = d.eyes;
    track.noseMouth = track.targetNoseMouth = d.noseMouth;
    tracks_.push_back(track);
  }
}

void FaceTracker::SmoothFadeAge(float smooth) {
  // With smooth 0.6 each frame closes 0.65 - 0.348 = 0.302 of the gap.
  const float rate = 0.65f - 0.58f * smooth;
  for (TrackedFace& track : tracks_) {
    MoveToward(track.box, track.targetBox, rate);
    MoveToward(track.eyes, track.targetEyes, rate);
    MoveToward(track.noseMouth, track.targetNoseMouth, rate);
    // Goal stays 1 through the fourth miss in a row; from the fifth the track fades out.
    const float goal = track.misses <= kMaxMisses ? 1.0f : 0.0f;
    track.alpha += (goal - track.alpha) * kFadeRate;
    track.age += 1.0f / 60.0f;
  }
}

void FaceTracker::RemoveLost() {
  // Both tests are needed: fading from alpha 1 by 0.82 per frame drops under 0.02 after 20 frames
  // (0.82^20 ≈ 0.019), and a match before then resets misses and fades the track back in.
  std::erase_if(tracks_, [](const TrackedFace& t) { return t.misses > kMaxMisses && t.alpha < 0.02f; });
}
