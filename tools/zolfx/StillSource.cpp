/*
 * Turns one picture into a run of frames. Open loads it and sets the rate and time base from
 * `framesPerSecond`, and Read never ends the run itself: it rescales only when the output size
 * changes and stamps consecutive pts, so frame 3 at 30 fps comes at start + 0.1 s.
 */
#include "StillSource.h"

#include "LibAv.h"

namespace zolfx {

bool StillSource::Open(const std::string& path, double framesPerSecond, double startSeconds, std::string& error) {
  if (!LoadImage(path, picture, error)) return false;
  fps = framesPerSecond;
  start = startSeconds;
  info.width = picture.width;
  info.height = picture.height;
  info.frameRate = RateOf(fps);
  info.timeBase = {info.frameRate.den, info.frameRate.num};
  return true;
}

bool StillSource::Read(SourceFrame& frame, std::string&) {
  if (scaled.width != outWidth || scaled.height != outHeight) scaled = ScalePicture(picture, outWidth, outHeight);
  frame.image = scaled;
  frame.time = start + index / fps;
  frame.pts = index++;
  return true;
}

}  // namespace zolfx
