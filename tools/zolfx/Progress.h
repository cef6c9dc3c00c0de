#pragma once
// Progress of long work on the standard error stream. On a terminal, one line redrawn in place
// with the frame, the rate and the time left; otherwise nothing until Finish prints one summary.
#include <chrono>
#include <string>

namespace zolfx {

class Progress {
 public:
  // `total` -1 when the number of steps is not known.
  Progress(std::string label, long long total);
  ~Progress();
  void Step();
  // Ends the live line and prints "label: N frames in S s (R fps)" plus `note`.
  void Finish(const std::string& note = "");
  long long Done() const { return done; }

 private:
  void Draw();
  double Seconds() const;

  std::string label;
  long long total;
  long long done = 0;
  bool terminal;
  bool drawn = false;
  std::chrono::steady_clock::time_point start, lastDraw;
};

}  // namespace zolfx
