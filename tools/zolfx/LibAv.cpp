/*
 * Wraps three FFmpeg calls: error text for a code, a double frame rate as a fraction with a
 * denominator of at most one million, and a silenced library log.
 */
#include "LibAv.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

namespace zolfx {

std::string AvErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

Rational RateOf(double framesPerSecond) {
  return FromAv(av_d2q(framesPerSecond, 1000000));
}

void QuietFfmpegLog() {
  av_log_set_level(AV_LOG_QUIET);
}

}  // namespace zolfx
