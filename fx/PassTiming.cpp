/*
 * Times each group of a frame's passes on the GPU when FX_PASS_TIMES is set, through one
 * process-wide instance, and prints each group's per-frame average every kFramesPerLine frames.
 */
#include "PassTiming.h"

#include <cstdlib>

namespace fx {
namespace {

// Read once, when the library loads.
const bool kPassTimesRequested = std::getenv("FX_PASS_TIMES") != nullptr;

}  // namespace

PassTiming& PassTiming::Process() {
  static PassTiming timing(kPassTimesRequested);
  return timing;
}

void PassTiming::passMark(int group) {
  if (!passTimingOn || group < 0 || group >= kGroups) return;
  if (!queriesMade) {
    glGenQueries(kGroups, queries);
    queriesMade = true;
  }
  // Only one GL_TIME_ELAPSED query can be active at a time, so marking a group ends the previous
  // one.
  if (openGroup >= 0) {
    glEndQuery(GL_TIME_ELAPSED);
    openGroup = -1;
  }
  glBeginQuery(GL_TIME_ELAPSED, queries[group]);
  pending[group] = true;
  openGroup = group;
}

void PassTiming::passTimesEnd() {
  if (!passTimingOn) return;
  if (openGroup >= 0) {
    glEndQuery(GL_TIME_ELAPSED);
    openGroup = -1;
  }
  for (int g = 0; g < kGroups; ++g) {
    if (!pending[g]) continue;
    GLuint64 nanoseconds = 0;
    // GL_QUERY_RESULT waits until the GPU has finished the group's work.
    glGetQueryObjectui64v(queries[g], GL_QUERY_RESULT, &nanoseconds);
    milliseconds[g] += double(nanoseconds) / 1e6;
    pending[g] = false;
  }
  if (++frames < kFramesPerLine) return;
  frames = 0;
  const double* ms = milliseconds;
  const double n = kFramesPerLine;
  // The groups' indices follow the frame order printed here, from 0 for stab to 7 for debris.
  std::fprintf(out, "passes ms: stab %.3f fields %.3f hist %.3f pre %.3f state %.3f main %.3f blit %.3f debris %.3f\n",
               ms[0] / n, ms[1] / n, ms[2] / n, ms[3] / n, ms[4] / n, ms[5] / n, ms[6] / n, ms[7] / n);
  std::fflush(out);
  for (double& m : milliseconds) m = 0.0;
}

}  // namespace fx
