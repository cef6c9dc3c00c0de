/*
 * FaceLabels builds each packed face's label row from its track: the numbers shown are cached on
 * the track and refreshed at most every kRefreshSeconds on the supplied clock, a name comes from a
 * slot that track id keeps for life, and the row mixes code, name and position as the label mode
 * asks. LabelAtlasFont decides whether these rows need a real font at all.
 */
#include "FaceLabels.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "TextAtlas.h"
#include "Utf8.h"

namespace {

constexpr double kRefreshSeconds = 0.1;  // numbers change at a readable pace
constexpr int kPixelFontStandIn = 6;     // the monospaced face of the standard catalogue

// Rounds, then clamps into 0..99 so "%02d" always prints two digits: 99.6 gives 99, and -0.4 gives
// 0.
int32_t Percent(double value) {
  return static_cast<int32_t>(std::clamp<long>(std::lround(value), 0, 99));
}

}  // namespace

std::string LabelCodeText(int32_t id, int32_t labelScore) {
  // Masked to 16 bits, so "%04X" always prints exactly four hex digits.
  const uint32_t code = (static_cast<uint32_t>(id) * 40503u + 7919u) & 0xFFFFu;
  char text[32];
  std::snprintf(text, sizeof text, "%04X %02d", code, labelScore);
  return text;
}

std::string LabelPositionText(int32_t x, int32_t y) {
  char text[32];
  std::snprintf(text, sizeof text, "X:%02d Y:%02d", x, y);
  return text;
}

// Example: " Ann , ,Bob|" gives "Ann" and "Bob"; the item holding only a space is dropped, and
// tabs are kept as text.
std::vector<std::string> ParseLabelNames(const std::string& text) {
  std::vector<std::string> names;
  std::string item;
  auto finishItem = [&] {
    const size_t first = item.find_first_not_of(' ');
    if (first != std::string::npos) {
      std::string_view name(item.data() + first, item.find_last_not_of(' ') - first + 1);
      name = text::truncateCodePoints(name, text::TextAtlas::kMaxRowCodePoints);
      names.emplace_back(name.substr(0, name.find_last_not_of(' ') + 1));  // a cut may end on a space
    }
    item.clear();
  };
  for (char c : text) {
    if (c == ',' || c == '|' || c == '\n') {
      finishItem();
    } else {
      item += c;
    }
  }
  finishItem();
  return names;
}

std::optional<size_t> LabelAtlasFont(int font, int labelMode, int style, size_t catalogueSize) {
  constexpr int kFaceCardStyle = 10;
  if (catalogueSize == 0) return std::nullopt;
  // An out-of-range font is clamped into the catalogue, e.g. font 9 with 4 entries uses entry 3.
  const size_t index = static_cast<size_t>(std::clamp<long>(font, 0, static_cast<long>(catalogueSize) - 1));
  if (index == 0 && labelMode == 0 && style != kFaceCardStyle) return std::nullopt;
  // Entry 0 with a label mode or style that needs the atlas uses index 6, or the last entry when
  // the catalogue is shorter: with 4 entries, entry 3.
  return index == 0 ? std::min<size_t>(kPixelFontStandIn, catalogueSize - 1) : index;
}

FaceLabels::FaceLabels(Clock clock) : clock_(std::move(clock)) {}

double FaceLabels::SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void FaceLabels::RefreshNumbers(TrackedFace& track) {
  const double now = clock_();
  // A clock that went back (a host time that jumped back) refreshes at once rather than after the jump.
  if (track.labelTime >= 0.0 && now >= track.labelTime && now - track.labelTime < kRefreshSeconds) return;
  const auto& b = track.box;
  // The midpoint of b[0] and b[2] times 100; with 0.2 and 0.4 that is 30, and Y flips the same
  // way: 0.6 and 0.8 give 100 - 70 = 30.
  track.labelX = Percent((static_cast<double>(b[0]) + b[2]) * 50.0);
  track.labelY = Percent(100.0 - (static_cast<double>(b[1]) + b[3]) * 50.0);
  track.labelTime = now;
  // Truncates rather than rounds, so a score of 0.995 shows 99, and anything at or above 0.99 also
  // shows 99.
  track.labelScore = std::min(static_cast<int32_t>(100.0f * track.score), 99);
}

const std::string& FaceLabels::NameOf(int32_t id, const std::string& codeText) {
  // A track id gets the next slot the first time it is seen and keeps it; with three names, slot 4
  // shows names[1].
  auto [slot, inserted] = nameSlots_.try_emplace(id, nextNameSlot_);
  if (inserted) ++nextNameSlot_;
  // Returns the caller's string when no names are set, so callers must copy the result while that
  // string lives.
  if (names_.empty()) return codeText;
  return names_[static_cast<size_t>(slot->second) % names_.size()];
}

void FaceLabels::LabelFace(int j, TrackedFace& track, int labelMode) {
  RefreshNumbers(track);
  const std::string code = LabelCodeText(track.id, track.labelScore);
  const std::string& name = NameOf(track.id, code);
  std::string& row = rows_[j];
  switch (static_cast<LabelMode>(labelMode)) {
    case LabelMode::kIdScore:
      row = code;
      break;
    case LabelMode::kNames:
      row = name;
      break;
    case LabelMode::kNamesScore:
      // Drops the four hex digits and the space, leaving the score: "00AB 07" becomes "07".
      row = name + " " + code.substr(5);
      break;
    case LabelMode::kNamesXY:
      row = name + " " + LabelPositionText(track.labelX, track.labelY);
      break;
    // Covers kXY and any mode number outside the enum.
    default:
      row = LabelPositionText(track.labelX, track.labelY);
      break;
  }
}

void FaceLabels::UpdateNames(const std::string& text) {
  // Parses only when the text changes.
  if (text == namesText_) return;
  namesText_ = text;
  names_ = ParseLabelNames(text);
}
