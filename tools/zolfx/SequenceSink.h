#pragma once
#include "FramePattern.h"
#include "FrameSink.h"

namespace zolfx {

// Numbered PNG pictures from 1 up ("out/%05d.png"), each complete when it appears under its name.
class SequenceSink : public FrameSink {
 public:
  bool Open(const std::string& pattern, int width, int height, std::string& error);
  bool Write(const std::vector<uint8_t>& hostPixels, int64_t pts, std::string& error) override;
  bool Finish(std::string& error) override;

 private:
  FramePattern pattern;
  long long next = 1;
  int width = 0, height = 0;
};

}  // namespace zolfx
