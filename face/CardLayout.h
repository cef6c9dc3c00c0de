#pragma once
// Sideways shifts that keep Face Card cards from overlapping, eased per track so cards glide apart.
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "FaceTracker.h"
#include "FaceUniforms.h"

struct CardSettings {
  int style = 0;  // `Style`, rounded
  float spacing = 1.0f;
  float size = 1.0f;
  float aspect = 0.72f;
  float boxPad = 0.25f;
  int viewportWidth = 0;
  int viewportHeight = 0;
};

class CardLayout {
 public:
  static constexpr int kFaceCardStyle = 10;
  static constexpr int kMaxFaces = FaceUniforms::kMaxFaces;

  // `packed` was filled from `tracks` this frame; entry j belongs to tracks[j].
  void Update(const FaceUniforms& packed, const std::vector<TrackedFace>& tracks, const CardSettings& settings);

  // Shift of card j as vec2 entries in P units (x scaled by the aspect ratio); y is always 0.
  const std::array<float, kMaxFaces * 2>& cardOff() const { return cardOff_; }
  const std::map<int32_t, float>& cardShifts() const { return cardShifts_; }

 private:
  struct Card {
    float cx, cy, hw, hh;
    bool solid;  // visible enough to push and be pushed
  };

  void MeasureCards(const FaceUniforms& packed, const CardSettings& settings);
  void SeparateCards();
  void EaseShifts(const std::vector<TrackedFace>& tracks, float spacing);

  std::array<float, kMaxFaces * 2> cardOff_{};
  std::map<int32_t, float> cardShifts_;  // eased shift per track id
  std::array<Card, kMaxFaces> cards_{};
  std::array<float, kMaxFaces> shifts_{};
  int count_ = 0;
};
