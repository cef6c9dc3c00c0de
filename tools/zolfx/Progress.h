#pragma once
#include <cstdio>
#include <string>

namespace zolfx {

// A progress bar on the standard error stream, drawn only for multi-step work.
class Progress {
 public:
  Progress(std::string label, int total) : label(std::move(label)), total(total) {}
  ~Progress() {
    if (total > 1) std::fprintf(stderr, "\n");
  }
  void Step() {
    ++done;
    if (total <= 1) return;
    const int width = 30, filled = done * width / total;
    std::fprintf(stderr, "\r%s [%s%s] %d/%d", label.c_str(), std::string(filled, '#').c_str(),
                 std::string(width - filled, '.').c_str(), done, total);
    std::fflush(stderr);
  }

 private:
  std::string label;
  int total;
  int done = 0;
};

}  // namespace zolfx
