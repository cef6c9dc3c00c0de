#pragma once
#include "FrameSource.h"

namespace zolfx {

// One picture shown frame after frame at a fixed rate (the frame count comes from the options).
class StillSource : public FrameSource {
 public:
  bool Open(const std::string& path, double framesPerSecond, double startSeconds, std::string& error);

 protected:
  bool Read(SourceFrame& frame, std::string& error) override;

 private:
  Image picture;
  Image scaled;
  double fps = 60, start = 0;
  long long index = 0;
};

}  // namespace zolfx
