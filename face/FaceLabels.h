#pragma once
// What each face's label says: a code from its track number with its score, a name from the user's list, or its
// position on screen. Each face keeps its name while it is tracked.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "FaceTracker.h"

enum class LabelMode { kIdScore = 0, kNames = 1, kNamesScore = 2, kNamesXY = 3, kXY = 4 };

// "%04X %02d": a 16-bit code derived from the track id, then the score in percent.
std::string LabelCodeText(int32_t id, int32_t labelScore);
// "X:%02d Y:%02d": the centre in percent from the left and from the top.
std::string LabelPositionText(int32_t x, int32_t y);
// Items end at ",", "|" or a line feed; spaces (only spaces) around an item are stripped; empty items dropped.
// An item keeps at most the code points a label row shows (TextAtlas::kMaxRowCodePoints).
std::vector<std::string> ParseLabelNames(const std::string& text);

// The catalogue entry to render labels with, or nothing when the shader's built-in digits suffice (first font,
// "ID + Score", any style but Face Card). The built-in pixel entry gives way to the monospaced face at index 6.
std::optional<size_t> LabelAtlasFont(int font, int labelMode, int style, size_t catalogueSize);

class FaceLabels {
 public:
  static constexpr int kMaxFaces = FaceTracker::kMaxFaces;
  using Clock = std::function<double()>;  // seconds of a steady clock

  explicit FaceLabels(Clock clock = SteadySeconds);

  // Labels packed face j: refreshes the track's cached numbers when due and sets row j's text.
  void LabelFace(int j, TrackedFace& track, int labelMode);
  // Takes a new `Names` text; called after the faces are labelled, so a change shows from the next frame on.
  void UpdateNames(const std::string& text);

  const std::string& rowText(int j) const { return rows_[j]; }
  const std::vector<std::string>& names() const { return names_; }

  static double SteadySeconds();

 private:
  void RefreshNumbers(TrackedFace& track);
  const std::string& NameOf(int32_t id, const std::string& codeText);

  Clock clock_;
  std::array<std::string, kMaxFaces> rows_;
  std::map<int32_t, int32_t> nameSlots_;  // slot each track id got when first labelled; never pruned
  int32_t nextNameSlot_ = 0;
  std::string namesText_;
  std::vector<std::string> names_;
};
