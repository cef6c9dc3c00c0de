#pragma once
#include <deque>

#include "FrameSource.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct SwsContext;

namespace zolfx {

// A video file decoded with FFmpeg's libraries, frame by frame, scaled to the output size. Only
// local files in the common containers are opened, so a file cannot make the reader fetch other
// files or addresses. Time stamps come from the stream; with a frame rate given, frames are
// repeated or dropped to that rate. The audio packets are handed on in step with the frames.
class VideoReader : public FrameSource {
 public:
  VideoReader() = default;
  ~VideoReader() override;
  VideoReader(const VideoReader&) = delete;
  VideoReader& operator=(const VideoReader&) = delete;

  // `convertFps` 0 keeps the video's own frames.
  bool Open(const std::string& path, double startSeconds, double convertFps, std::string& error);
  const AVStream* AudioStream() const override;
  bool Drain(std::string& error) override;

 protected:
  bool Read(SourceFrame& frame, std::string& error) override;

 private:
  bool OpenDecoder(std::string& error);
  void SeekToStart();
  // The next decoded frame at or after the start, scaled; false at the end or on an error.
  bool Decode(SourceFrame& frame, std::string& error);
  bool ReadConverted(SourceFrame& frame, std::string& error);
  // Reads one packet and passes it on; `ended` is set at the end of the file.
  bool Demux(bool& ended, std::string& error);
  bool Convert(const AVFrame* picture, Image& image, std::string& error);
  double FrameTime(const AVFrame* picture);
  bool QueueAudio(std::string& error);
  bool ForwardAudio(double untilSeconds, std::string& error);
  std::string Fail(const std::string& why) const;

  std::string path;
  AVFormatContext* format = nullptr;
  AVCodecContext* decoder = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* picture = nullptr;
  SwsContext* scaler = nullptr;
  int videoIndex = -1, audioIndex = -1;
  double origin = 0;            // stream time of the input's first frame, seconds
  double start = 0;             // seconds on the input's time line where the output begins
  double outputOrigin = -1;     // input time of the first frame handed out
  double frameDuration = 0.04;  // of one input frame, seconds
  double lastTime = -1;         // input time of the last decoded frame
  bool flushed = false, decoderEnded = false;
  long long decoded = 0;        // frames the decoder gave
  long long indexedFrames = 0;  // frames the container's index promises, 0 when it has none
  std::deque<AVPacket*> audioQueue;

  // Conversion to a fixed rate.
  double convertFps = 0;
  SourceFrame current, lookahead;
  bool haveCurrent = false, haveLookahead = false;
  long long outputIndex = 0;
};

}  // namespace zolfx
