/*
 * Computes sideways card offsets for the Face Card style. Update clears cardOff_, builds each card
 * from its packed face box, pushes overlapping solid cards apart over a fixed number of passes,
 * and then eases each track's remembered shift toward its target. cards_ and shifts_ are scratch
 * data rebuilt on every call. Only cardShifts_, keyed by track id, carries over between frames.
 */
#include "CardLayout.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPasses = 6;
constexpr float kGap = 1.06f;  // leaves 6% of the two half widths between neighbours
constexpr float kEase = 0.25f;
constexpr size_t kMaxRememberedShifts = 64;

}  // namespace

void CardLayout::Update(const FaceUniforms& packed, const std::vector<TrackedFace>& tracks,
                        const CardSettings& settings) {
  cardOff_.fill(0.0f);
  // When inactive, remembered shifts are dropped, so cards ease in from 0 the next time the layout
  // applies.
  const bool active = settings.style == kFaceCardStyle && packed.faceCount > 1 && settings.spacing > 0.001f;
  if (!active) {
    cardShifts_.clear();
    return;
  }
  // Capped by tracks.size() so that tracks[j] in EaseShifts stays in range.
  count_ = std::min(packed.faceCount, static_cast<int>(tracks.size()));
  MeasureCards(packed, settings);
  SeparateCards();
  EaseShifts(tracks, settings.spacing);
  // Entries for lost tracks are never erased one by one. Once there are more than 64, all are
  // forgotten and every card restarts from 0.
  if (cardShifts_.size() > kMaxRememberedShifts) cardShifts_.clear();
}

// The card the shader draws: sized from the face without its padding, centred a little above the face.
void CardLayout::MeasureCards(const FaceUniforms& packed, const CardSettings& settings) {
  // A zero viewport height falls back to a 16:9 ratio.
  const float aspect = settings.viewportHeight == 0
                           ? 1.7778f
                           : static_cast<float>(settings.viewportWidth) / static_cast<float>(settings.viewportHeight);
  const float cardAspect = settings.aspect > 0.2f ? settings.aspect : 0.2f;
  for (int j = 0; j < count_; ++j) {
    const float* b = packed.faceBox.data() + j * 4;
    // Removes the padding: a box width of 0.25 with boxPad 0.25 gives 0.2.
    const float fw = (b[2] - b[0]) * aspect / (1.0f + settings.boxPad);
    const float fh = (b[3] - b[1]) / (1.0f + settings.boxPad);
    // Example: fw 0.2, fh 0.3 gives max(0.24, 0.2) * 2.15 = 0.516 at size 1.
    const float cw = std::max(0.8f * fh, fw) * 2.15f * settings.size;
    const float ch = cw / cardAspect;
    Card& card = cards_[j];
    card.hw = cw / 2.0f;
    card.hh = ch / 2.0f;
    card.cx = (b[0] + b[2]) / 2.0f * aspect;
    card.cy = (b[1] + b[3]) / 2.0f + 0.11f * ch;
    // Cards whose first faceInfo value is below 0.05 neither push nor get pushed, but they still
    // get an eased shift.
    card.solid = packed.faceInfo[j * 4] >= 0.05f;
    shifts_[j] = 0.0f;
  }
}

// Pairwise pushes, applied at once so later pairs of the same pass see them; cards only move sideways.
void CardLayout::SeparateCards() {
  for (int pass = 0; pass < kPasses; ++pass) {
    for (int i = 0; i < count_; ++i) {
      if (!cards_[i].solid) continue;
      for (int j = i + 1; j < count_; ++j) {
        if (!cards_[j].solid) continue;
        const float xi = cards_[i].cx + shifts_[i];
        const float xj = cards_[j].cx + shifts_[j];
        // Example: half widths of 0.25 each need 0.53 between centres. At a distance of 0.4, ox is
        // 0.13, and each card moves 0.065.
        const float ox = kGap * (cards_[i].hw + cards_[j].hw) - std::fabs(xj - xi);
        const float oy = (cards_[i].hh + cards_[j].hh) - std::fabs(cards_[j].cy - cards_[i].cy);
        if (ox <= 0.0f || oy <= 0.0f) continue;
        // When the centres are equal, j moves right and i moves left.
        const float push = xj >= xi ? ox / 2.0f : -ox / 2.0f;
        shifts_[i] -= push;
        shifts_[j] += push;
      }
    }
  }
}

void CardLayout::EaseShifts(const std::vector<TrackedFace>& tracks, float spacing) {
  for (int j = 0; j < count_; ++j) {
    float& eased = cardShifts_[tracks[j].id];
    // A new id starts at 0, and each frame closes a quarter of the remaining gap: a target of 0.2
    // gives 0.05, then 0.0875.
    eased += (shifts_[j] * spacing - eased) * kEase;
    cardOff_[j * 2] = eased;
  }
}
