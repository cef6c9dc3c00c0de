/*
 * Opens whichever kind of input a path names (numbered sequence, still picture or video) behind
 * one FrameSource interface. OpenSource chooses the class, applies the frame limit and clips the
 * reported frame count to it. Callers then pull frames through Next, which counts deliveries and
 * stops at the limit before calling the subclass's Read.
 */
#include "FrameSource.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "FramePattern.h"
#include "SequenceSource.h"
#include "StillSource.h"
#include "VideoReader.h"

namespace zolfx {
namespace {

// Decides by extension alone, ignoring case; the file is not opened here.
bool IsPictureName(const std::string& path) {
  const auto dot = path.find_last_of('.');
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == "png" || ext == "jpg" || ext == "jpeg" || ext == "bmp" || ext == "tga";
}

}  // namespace

void FrameSource::SetOutputSize(int width, int height) {
  outWidth = width;
  outHeight = height;
}

bool FrameSource::Next(SourceFrame& frame, std::string& error) {
  error.clear();
  // A negative limit means no limit. Returning false here leaves `error` empty, which is how Next
  // reports the end.
  if (limit >= 0 && delivered >= limit) return false;
  if (!Read(frame, error)) return false;
  ++delivered;
  return true;
}

std::unique_ptr<FrameSource> OpenSource(const SourceOptions& options, std::string& error) {
  std::unique_ptr<FrameSource> source;
  struct stat st {};
  // A file whose name has a % in it is that file, not a pattern.
  if (FramePattern::LooksLikePattern(options.path) && stat(options.path.c_str(), &st) != 0) {
    FramePattern pattern;
    if (!FramePattern::Parse(options.path, pattern, error)) return nullptr;
    auto sequence = std::make_unique<SequenceSource>();
    if (!sequence->Open(pattern, options.fps > 0 ? options.fps : 25.0, options.start, error)) return nullptr;
    source = std::move(sequence);
  } else if (IsPictureName(options.path)) {
    auto still = std::make_unique<StillSource>();
    if (!still->Open(options.path, options.fps > 0 ? options.fps : 60.0, options.start, error)) return nullptr;
    source = std::move(still);
    // A still picture with no --frames gives a single frame; a frames value of 0 or more replaces
    // this just below.
    if (options.frames < 0) source->limit = 1;
  } else {
    auto video = std::make_unique<VideoReader>();
    if (!video->Open(options.path, options.start, options.fps, error)) return nullptr;
    source = std::move(video);
  }
  if (options.frames >= 0) source->limit = options.frames;
  // Clips the reported count to the limit. Example: a 300-frame video with --frames 100 reports
  // 100, and a still picture of unknown length with limit 1 reports 1.
  if (source->limit >= 0)
    source->info.frameCount =
        source->info.frameCount < 0 ? source->limit : std::min(source->info.frameCount, source->limit);
  // Output size starts as the input's own size until a caller sets another.
  source->SetOutputSize(source->info.width, source->info.height);
  return source;
}

}  // namespace zolfx
