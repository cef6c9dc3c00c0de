/*
 * Reads a numbered picture sequence. Open finds the first number from 0 to 9 that exists, moves
 * ahead by the start time, loads that picture to learn the size, and counts the files that follow
 * without a gap. Read then hands out one picture per number until it reaches the first missing
 * one.
 */
#include "SequenceSource.h"

#include <sys/stat.h>

#include <cmath>

#include "LibAv.h"

namespace zolfx {
namespace {

bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

constexpr long long kMaxSequenceFrames = 10000000;

}  // namespace

bool SequenceSource::Open(const FramePattern& p, double framesPerSecond, double startSeconds, std::string& error) {
  pattern = p;
  fps = framesPerSecond;
  first = -1;
  for (long long n = 0; n <= 9 && first < 0; ++n)
    if (Exists(pattern.Name(n))) first = n;
  if (first < 0) {
    error = "no picture matches " + pattern.Text() + " (looked for the numbers 0 to 9)";
    return false;
  }
  // Converts the start time into frames: 2.0 s at 25 fps skips 50, so a sequence whose first
  // number is 1 starts at 51.
  next = first + std::llround(startSeconds * fps);
  if (!Exists(pattern.Name(next))) {
    error = pattern.Text() + " ends before --start (no " + pattern.Name(next) + ")";
    return false;
  }
  if (!LoadImage(pattern.Name(next), pending, error)) return false;
  long long count = 0;
  while (count < kMaxSequenceFrames && Exists(pattern.Name(next + count))) ++count;
  info.width = pending.width;
  info.height = pending.height;
  info.frameRate = RateOf(fps);
  info.timeBase = {info.frameRate.den, info.frameRate.num};
  info.frameCount = count;
  return true;
}

bool SequenceSource::Read(SourceFrame& frame, std::string& error) {
  const std::string name = pattern.Name(next);
  Image picture;
  // The first Read uses the picture that Open already loaded.
  if (!pending.Empty()) {
    picture = std::move(pending);
    pending = Image();
  } else if (!Exists(name)) {
    return false;
  } else if (!LoadImage(name, picture, error)) {
    return false;
  }
  frame.image = ScalePicture(picture, outWidth, outHeight);
  // The time is measured from the first number, not from where reading began, so a start of 2 s
  // gives a first frame time of 2.0.
  frame.time = (next - first) / fps;
  frame.pts = Delivered();
  ++next;
  return true;
}

}  // namespace zolfx
