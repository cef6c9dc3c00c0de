/*
 * Turns a printf-style name such as "out/%05d.png" into the text before and after its single %d,
 * plus a width and a zero flag, and builds frame file names from those parts without calling
 * printf. Parse must succeed before Name gives meaningful names, because Name only joins the
 * stored parts.
 */
#include "FramePattern.h"

namespace zolfx {

// Builds into a local copy and assigns `pattern` only at the end, so a rejected text leaves the
// caller's pattern untouched. Example: "out/%05d.png" gives before "out/", zeroPad true, width 5,
// after ".png".
bool FramePattern::Parse(const std::string& source, FramePattern& pattern, std::string& error) {
  FramePattern p;
  p.text = source;
  bool found = false;
  std::string* part = &p.before;
  for (size_t i = 0; i < source.size(); ++i) {
    if (source[i] != '%') {
      *part += source[i];
      continue;
    }
    size_t j = i + 1;
    if (j < source.size() && source[j] == '%') {
      *part += '%';
      i = j;
      continue;
    }
    const bool zero = j < source.size() && source[j] == '0';
    if (zero) ++j;
    int width = 0;
    // Width digits stop being read once the width reaches 100, and anything over 18 is then
    // refused below, so the number cannot overflow.
    while (j < source.size() && source[j] >= '0' && source[j] <= '9' && width < 100)
      width = width * 10 + (source[j++] - '0');
    // Rejects a % not followed by digits and d, and a second %d, which the `found` flag catches.
    if (j >= source.size() || source[j] != 'd' || found || width > 18) {
      error = "'" + source + "' is not a frame pattern: use one %d, %04d or the like (and %% for a percent sign)";
      return false;
    }
    found = true;
    p.zeroPad = zero;
    p.width = width;
    part = &p.after;
    i = j;
  }
  if (!found) {
    error = "'" + source + "' has no frame number: use %d, %04d or the like";
    return false;
  }
  pattern = p;
  return true;
}

// Pads only up to `width` and never cuts a longer number. With "%05d", 42 gives "00042"; with
// "%4d", 7 gives "   7" (padded with spaces).
std::string FramePattern::Name(long long number) const {
  std::string digits = std::to_string(number);
  if (static_cast<int>(digits.size()) < width)
    digits.insert(0, static_cast<size_t>(width) - digits.size(), zeroPad ? '0' : ' ');
  return before + digits + after;
}

}  // namespace zolfx
