/*
 * Reports frame progress on standard error. The constructor records the start time and whether
 * standard error is a terminal. Step counts frames and, only on a terminal, redraws one
 * carriage-return line at most every 100 ms. Finish ends that line and prints a summary. The drawn
 * flag makes sure a single newline closes the live line, written by Finish or else by the
 * destructor.
 */
#include "Progress.h"

#include <unistd.h>

#include <cstdio>

namespace zolfx {
namespace {

std::string Clock(double seconds) {
  // Rounds to whole seconds, so 59.6 s becomes 60 and prints as "1:00".
  const long long s = static_cast<long long>(seconds + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
  return text;
}

}  // namespace

Progress::Progress(std::string l, long long t)
    : label(std::move(l)), total(t), terminal(isatty(STDERR_FILENO) == 1), start(std::chrono::steady_clock::now()) {}

Progress::~Progress() {
  if (drawn) std::fprintf(stderr, "\n");
}

double Progress::Seconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Progress::Step() {
  ++done;
  if (!terminal) return;
  const auto now = std::chrono::steady_clock::now();
  // At most ten redraws a second, and always the last one.
  if (drawn && done != total && now - lastDraw < std::chrono::milliseconds(100)) return;
  lastDraw = now;
  Draw();
}

void Progress::Draw() {
  const double elapsed = Seconds();
  const double rate = elapsed > 0 ? done / elapsed : 0.0;
  std::string line = "\r" + label + "  frame " + std::to_string(done);
  if (total > 0) line += "/" + std::to_string(total);
  char tail[64];
  std::snprintf(tail, sizeof tail, "  %.1f fps", rate);
  line += tail;
  // The time left is the frames still to come over the mean rate: 150 left at 30 fps gives 5 s,
  // shown as "0:05". A zero rate or an unknown total leaves it out.
  if (total > 0 && rate > 0) line += "  ETA " + Clock((total - done) / rate);
  std::fprintf(stderr, "%s\033[K", line.c_str());
  std::fflush(stderr);
  drawn = true;
}

void Progress::Finish(const std::string& note) {
  if (drawn) std::fprintf(stderr, "\n");
  drawn = false;
  const double elapsed = Seconds();
  std::fprintf(stderr, "%s: %lld frame%s in %.1f s (%.1f fps)%s\n", label.c_str(), done, done == 1 ? "" : "s", elapsed,
               elapsed > 0 ? done / elapsed : 0.0, note.c_str());
}

}  // namespace zolfx
