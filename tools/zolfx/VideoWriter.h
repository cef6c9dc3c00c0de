#pragma once
#include "FrameSink.h"
#include "OutputFile.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct SwsContext;

namespace zolfx {

// A video file encoded with FFmpeg's libraries (see VideoCodecs.h), with the input's audio copied
// in when the container takes its codec. Written under a temporary name and renamed by Finish.
class VideoWriter : public FrameSink {
 public:
  VideoWriter() = default;
  ~VideoWriter() override;
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;

  bool Open(const SinkOptions& options, std::string& error);
  bool Write(const std::vector<uint8_t>& hostPixels, int64_t pts, std::string& error) override;
  bool WriteAudio(AVPacket* packet, Rational timeBase, std::string& error) override;
  bool Finish(std::string& error) override;

 private:
  bool OpenEncoder(const SinkOptions& options, std::string& error);
  void AddAudio(const AVStream* input, const std::string& path);
  bool Convert(const std::vector<uint8_t>& hostPixels, std::string& error);
  // Hands every packet the encoder has ready to the muxer.
  bool Mux(std::string& error);
  bool Fail(const std::string& why, std::string& error) const;
  void Close();

  OutputFile file;
  AVFormatContext* muxer = nullptr;
  AVCodecContext* encoder = nullptr;
  AVStream* video = nullptr;
  AVStream* audio = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* scaler = nullptr;
  std::vector<uint8_t> straight;  // unpremultiplied copy for codecs that keep alpha
  int width = 0, height = 0;
  bool keepAlpha = false;
  int64_t lastPts = 0;
  bool anyFrame = false;
};

}  // namespace zolfx
