#pragma once
// Where rendered frames go: one PNG picture, a numbered PNG sequence, or a video file encoded with
// FFmpeg's libraries. Nothing appears under an output name before it is complete.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FrameSource.h"

namespace zolfx {

struct OutputFormat {
  enum class Kind { kPicture, kSequence, kVideo };
  Kind kind = Kind::kPicture;
  std::string container;  // FFmpeg's muxer name: mp4, mov, matroska, webp
  std::string codec;      // as the user names it: h264, prores, hap, hap_alpha, hap_q, ffv1, webp, png
  int sizeStep = 1;       // width and height must be multiples of this
  bool alpha = false;     // keeps the alpha channel (straight); otherwise the picture is laid over black
};

// What the output name and `--codec` (empty: the name's usual codec) ask for. False with `error`
// set for a name zolfx cannot write or a codec its container does not take.
bool ChooseOutputFormat(const std::string& path, const std::string& codec, OutputFormat& format, std::string& error);

struct SinkOptions {
  std::string path;
  OutputFormat format;
  int width = 0, height = 0;
  Rational frameRate{25, 1};
  Rational timeBase{1, 25};
  const AVStream* audio = nullptr;  // copied into a video whose container takes its codec
};

class FrameSink {
 public:
  // Without a successful Finish nothing is left under the output name.
  virtual ~FrameSink() = default;
  // One frame as the host reads it back: premultiplied RGBA, bottom row first, at the sink's size,
  // stamped in the options' time base.
  virtual bool Write(const std::vector<uint8_t>& hostPixels, int64_t pts, std::string& error) = 0;
  // An audio packet of the input, stamped in `timeBase`; pictures have no sound and drop it.
  virtual bool WriteAudio(AVPacket*, Rational, std::string&) { return true; }
  // Completes the output and puts it under its name.
  virtual bool Finish(std::string& error) = 0;
};

// Opens the output before any frame is rendered, so a name that cannot be written, or an encoder
// that refuses the size, fails at once.
std::unique_ptr<FrameSink> OpenSink(const SinkOptions& options, std::string& error);

}  // namespace zolfx
