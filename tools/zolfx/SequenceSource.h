#pragma once
#include "FramePattern.h"
#include "FrameSource.h"

namespace zolfx {

// Numbered pictures ("in/%04d.png") read in order at a fixed rate, from the first number that
// exists (0 to 9) to the first one missing.
class SequenceSource : public FrameSource {
 public:
  bool Open(const FramePattern& pattern, double framesPerSecond, double startSeconds, std::string& error);

 protected:
  bool Read(SourceFrame& frame, std::string& error) override;

 private:
  FramePattern pattern;
  Image pending;  // the first picture, read by Open to learn the size
  double fps = 25;
  long long first = 0, next = 0;
};

}  // namespace zolfx
