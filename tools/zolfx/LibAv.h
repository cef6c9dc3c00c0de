#pragma once
// Small helpers around FFmpeg's libraries, shared by the video reader and writer.
#include <string>

extern "C" {
#include <libavutil/rational.h>
}

#include "FrameSource.h"

namespace zolfx {

// FFmpeg's text for an error code.
std::string AvErrorText(int code);
// A frame rate such as 29.97 as an exact fraction (2997/100).
Rational RateOf(double framesPerSecond);
inline AVRational ToAv(Rational r) {
  return AVRational{r.num, r.den};
}
inline Rational FromAv(AVRational r) {
  return Rational{r.num, r.den};
}
// FFmpeg's own log lines stay quiet: zolfx reports every failure itself, in one line.
void QuietFfmpegLog();

}  // namespace zolfx
