#pragma once
// Where the frames of a render come from: a still picture shown for a number of frames, a numbered
// picture sequence, or a video file. Every source hands out frames at one size with their time
// stamps; a video also hands its audio on, untouched, to whoever takes it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Image.h"

struct AVPacket;
struct AVStream;

namespace zolfx {

struct Rational {
  int num = 0, den = 1;
  double Value() const { return den ? double(num) / den : 0.0; }
};

struct SourceFrame {
  Image image;      // at the source's output size: straight alpha, top row first
  double time = 0;  // seconds on the input's own time line
  int64_t pts = 0;  // time stamp in the output, in units of the source's time base, 0 for the first frame
};

struct StreamInfo {
  int width = 0, height = 0;  // the input's own size (within the picture limits of Image.h)
  Rational frameRate{25, 1};
  Rational timeBase{1, 25};
  long long frameCount = -1;  // frames the source will give, or -1 when unknown
};

struct SourceOptions {
  std::string path;       // a picture, a picture sequence pattern ("in/%04d.png") or a video
  double start = 0;       // seconds into the input at which the output begins
  long long frames = -1;  // at most this many frames; -1: all of a sequence or video, 1 of a picture
  double fps = 0;         // rate of a picture or sequence (default 60 and 25), or the rate a video is converted to
};

// Takes the audio packets a video carries, with the time base they are stamped in.
using AudioHandler = std::function<bool(AVPacket* packet, Rational timeBase, std::string& error)>;

class FrameSource {
 public:
  virtual ~FrameSource() = default;
  const StreamInfo& Info() const { return info; }
  // Frames come out at this size from now on; the input's own size until this is called.
  void SetOutputSize(int width, int height);
  // The next frame: true with `frame` filled; false at the end (with `error` empty) or on a failure
  // (with `error` set to one line that names the input).
  bool Next(SourceFrame& frame, std::string& error);
  long long Delivered() const { return delivered; }

  // The audio stream that goes with the frames, or null; its packets go to `handler`.
  virtual const AVStream* AudioStream() const { return nullptr; }
  void SetAudioHandler(AudioHandler handler) { audio = std::move(handler); }
  // After the last frame: hands on what still belongs to the frames given (audio up to their end).
  virtual bool Drain(std::string&) { return true; }

 protected:
  virtual bool Read(SourceFrame& frame, std::string& error) = 0;

  StreamInfo info;
  int outWidth = 0, outHeight = 0;
  long long limit = -1;
  AudioHandler audio;

 private:
  long long delivered = 0;
  friend std::unique_ptr<FrameSource> OpenSource(const SourceOptions&, std::string&);
};

// Opens the input `options.path` names: a pattern with %d is a sequence, a .png, .jpg, .jpeg, .bmp
// or .tga a still picture, anything else a video. Null with `error` set when it cannot.
std::unique_ptr<FrameSource> OpenSource(const SourceOptions& options, std::string& error);

}  // namespace zolfx
