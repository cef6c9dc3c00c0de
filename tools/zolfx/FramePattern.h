#pragma once
// A numbered file name in printf style, "out/%05d.png": the one place a frame number goes.
// Only %d with an optional zero flag and width, and %% for a percent sign, are understood, and the
// name is formatted here rather than by printf, so a name can never make printf read arguments.
#include <string>

namespace zolfx {

class FramePattern {
 public:
  // True when `text` is a pattern with exactly one frame number in it.
  static bool Parse(const std::string& text, FramePattern& pattern, std::string& error);
  // True when `text` asks for a pattern (has a % in it), whether or not it is a valid one.
  static bool LooksLikePattern(const std::string& text) { return text.find('%') != std::string::npos; }

  // The file name of frame `number` (0 or more).
  std::string Name(long long number) const;
  const std::string& Text() const { return text; }

 private:
  std::string text, before, after;
  int width = 0;
  bool zeroPad = false;
};

}  // namespace zolfx
