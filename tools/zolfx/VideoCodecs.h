#pragma once
// The video codecs zolfx writes, as the user names them, with what FFmpeg needs for each.
#include <string>

namespace zolfx {

struct VideoCodec {
  const char* name;         // --codec NAME
  const char* encoder;      // FFmpeg's encoder
  const char* pixelFormat;  // the encoder's input
  int sizeStep;             // width and height must be multiples of this
  bool alpha;               // keeps the alpha channel
  const char* options;      // encoder options, "key=value:key=value"
  const char* label;        // for messages: "H.264"
};

// The codec called `name`, or null.
const VideoCodec* FindVideoCodec(const std::string& name);
// "h264, prores, ..." for messages.
std::string VideoCodecNames();

}  // namespace zolfx
