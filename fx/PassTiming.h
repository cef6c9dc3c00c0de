#pragma once
// GPU time per group of passes, averaged over 30 frames and written to the standard error stream.
// A measuring aid: switched on for the whole process by the environment variable "FX_PASS_TIMES"
// (any value) when the library loads. It waits for every result, so it serialises the GPU.
#include <GL/glew.h>

#include <cstdio>

namespace fx {

// The frame's groups of passes, in frame order.
enum PassGroup : int {
  kGroupStab = 0,
  kGroupFields,
  kGroupHist,
  kGroupPre,
  kGroupState,
  kGroupMain,
  kGroupBlit,
  kGroupDebris,
};

class PassTiming {
 public:
  static constexpr int kGroups = 8;
  static constexpr int kFramesPerLine = 30;

  // The process-wide timing every instance reports into.
  static PassTiming& Process();

  explicit PassTiming(bool on, std::FILE* out = stderr) : passTimingOn(on), out(out) {}

  // Starts timing `group`; the group before it ends here.
  void passMark(int group);
  // Ends the frame's last group and collects the frame's results (waiting for the GPU); every
  // 30th frame writes one line of averages and starts over.
  void passTimesEnd();
  bool On() const { return passTimingOn; }

 private:
  bool passTimingOn;
  std::FILE* out;
  // Made on first use in whatever context is current then, and kept for the process.
  GLuint queries[kGroups] = {};
  bool queriesMade = false;
  bool pending[kGroups] = {};
  double milliseconds[kGroups] = {};
  int openGroup = -1;
  int frames = 0;
};

}  // namespace fx
