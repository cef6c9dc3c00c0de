/*
 * Drives the performance log frame by frame. perfFrameBegin looks at the switch every 3 seconds,
 * collects finished GPU timings and stamps the start of the current ring slot; perfFrameEnd stamps
 * that slot's end, adds the frame's CPU time and writes an averaged line when the 5-second window
 * is over. The enabled flag, the query ring, the window totals and the chosen folder are shared by
 * these calls, so begin and end must pair up in the same GL context. After release() the next look
 * at the switch starts a fresh window and makes new queries.
 */
#include "PerfLog.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iterator>

#include "BrandFolders.h"
#include "Environment.h"
#include "FileSystem.h"
#include "LocalTime.h"
#include "PluginRegistration.h"

namespace {

// The identity record's 16-byte name up to its first NUL.
std::string PluginName() {
  const auto& name = FFGLPluginRegistration().info.PluginName;
  // A name that fills all its bytes has no NUL, so find returns the end and the whole array is
  // used.
  return std::string(name, std::find(std::begin(name), std::end(name), '\0'));
}

std::string LocalTimeStamp() {
  std::tm local{};
  // When local time cannot be had, a zeroed tm is formatted, so a line is still written.
  if (!platform::LocalTime(std::time(nullptr), local)) local = std::tm{};
  char text[64];
  // strftime returns 0 when the text does not fit, and the stamp is then empty rather than
  // undefined.
  if (std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0) text[0] = 0;
  return text;
}

}  // namespace

PerfLog::Switch PerfLog::ReadSwitch() {
  // Only the variable's presence is tested, so any value, even an empty one, forces the log on.
  return Switch{platform::GetEnv("FX_PERF").has_value(), platform::brandFolders()};
}

PerfLog::PerfLog(SwitchReader reader) : readSwitch(std::move(reader)) {}

void PerfLog::perfFrameBegin(double now) {
  // The switch is read at most once per kSwitchInterval, and between looks a disabled log costs
  // one comparison.
  if (now >= perfNextCheck) {
    LookAtSwitch(now);
    if (!perfEnabled) return;
  } else if (!perfEnabled) {
    return;
  }
  perfFrameStart = now;
  // Queries are made at the first enabled frame, in the context current then.
  if (!perfQueriesMade) {
    glGenQueries(GLsizei(perfQueries.size()), perfQueries.data());
    perfQueriesMade = true;
    perfPending.fill(false);
    perfSlot = 0;
  }
  // Results are gathered first, so a slot whose pair has finished can take this frame.
  CollectGpuResults();
  // A slot still in flight keeps its start stamp, and perfFrameEnd then skips the end stamp too,
  // so the frame is counted for CPU time only.
  if (!perfPending[perfSlot]) glQueryCounter(perfQueries[2 * perfSlot], GL_TIMESTAMP);
}

void PerfLog::LookAtSwitch(double now) {
  perfNextCheck = now + kSwitchInterval;
  // With no reader the switch reads as off with no folders.
  const Switch s = readSwitch ? readSwitch() : Switch{};
  perfFolder.clear();
  // Example: with folders A and B and "perf_on" only in B, the log goes to B; with no such file
  // but FX_PERF set, it goes to A; with neither, logging stops.
  for (const std::string& folder : s.folders)
    if (platform::fileStamp(folder + "perf_on") != 0) {
      perfFolder = folder;
      break;
    }
  if (perfFolder.empty() && !s.forced) {
    perfEnabled = false;
    return;
  }
  if (perfFolder.empty() && !s.folders.empty()) perfFolder = s.folders.front();
  // Only a change from off to on opens a new window, so looks while already on keep the running
  // totals.
  if (!perfEnabled) StartWindow(now);
  perfEnabled = true;
}

void PerfLog::StartWindow(double now) {
  perfNextWrite = now + kWriteInterval;
  perfWindowStart = now;
  cpuTotalMs = cpuMaxMs = gpuTotalMs = gpuMaxMs = 0.0;
  cpuFrames = gpuFrames = 0;
}

void PerfLog::CollectGpuResults() {
  for (int i = 0; i < kPairs; ++i) {
    if (!perfPending[i]) continue;
    GLint available = 0;
    // Only the end query's availability is tested before both results are read.
    glGetQueryObjectiv(perfQueries[2 * i + 1], GL_QUERY_RESULT_AVAILABLE, &available);
    if (!available) continue;
    GLuint64 start = 0, end = 0;
    glGetQueryObjectui64v(perfQueries[2 * i], GL_QUERY_RESULT, &start);
    glGetQueryObjectui64v(perfQueries[2 * i + 1], GL_QUERY_RESULT, &end);
    perfPending[i] = false;
    if (start < end) {
      // Timestamps are in nanoseconds: a difference of 16,600,000 gives 16.6 ms. A pair whose end
      // is not after its start is dropped, but its slot is still freed.
      const double ms = double(end - start) / 1e6;
      ++gpuFrames;
      gpuTotalMs += ms;
      gpuMaxMs = std::max(gpuMaxMs, ms);
    }
  }
}

void PerfLog::perfFrameEnd(double now, int viewportWidth, int viewportHeight, float renderScale) {
  if (!perfEnabled) return;
  // With all four slots still waiting for the GPU this frame gets no GPU sample.
  if (!perfPending[perfSlot]) {
    glQueryCounter(perfQueries[2 * perfSlot + 1], GL_TIMESTAMP);
    perfPending[perfSlot] = true;
    // The slots are used in the order 0, 1, 2, 3, 0, and so on.
    perfSlot = (perfSlot + 1) % kPairs;
  }
  // Example: a start of 10.0 and an end of 10.0165 give 16.5 ms.
  const double ms = (now - perfFrameStart) * 1000.0;
  ++cpuFrames;
  cpuTotalMs += ms;
  cpuMaxMs = std::max(cpuMaxMs, ms);
  if (now >= perfNextWrite) {
    WriteLine(now, viewportWidth, viewportHeight, renderScale);
    StartWindow(now);
  }
}

void PerfLog::WriteLine(double now, int width, int height, float renderScale) {
  // Example: 300 frames over 5.0 s give 60.0 fps. The 1 ms floor keeps a zero-length window from
  // dividing by zero.
  const double fps = cpuFrames / std::max(now - perfWindowStart, 0.001);
  // -1 marks a window in which no GPU result arrived.
  const double gpuAverage = gpuFrames > 0 ? gpuTotalMs / gpuFrames : -1.0;
  const double cpuAverage = cpuTotalMs / std::max(cpuFrames, 1);
  // A folder that cannot take the file loses this line only.
  platform::AppendToFile(perfFolder + "perf.log", FormatLine(LocalTimeStamp(), PluginName(), width, height, renderScale,
                                                             fps, gpuAverage, gpuMaxMs, cpuAverage, cpuMaxMs));
}

std::string PerfLog::FormatLine(const std::string& timeStamp, const std::string& pluginName, int width, int height,
                                float renderScale, double fps, double gpuAverage, double gpuMax, double cpuAverage,
                                double cpuMax) {
  char line[1024];
  const int n = std::snprintf(line, sizeof line,
                              "%s  %-16s  %5dx%-5d scale %3.0f%%  %5.1f fps  gpu %6.2f ms (max %6.2f)  cpu %5.2f ms "
                              "(max %5.2f)\n",
                              timeStamp.c_str(), pluginName.c_str(), width, height, double(renderScale) * 100.0, fps,
                              gpuAverage, gpuMax, cpuAverage, cpuMax);
  if (n < 0) return "\n";
  // n is the length the full line would have had, so it is capped at the 1023 characters snprintf
  // actually wrote.
  std::string text(line, std::min(size_t(n), sizeof line - 1));
  if (text.back() != '\n') text.back() = '\n';  // cut short: still one line
  return text;
}

void PerfLog::release() {
  if (perfQueriesMade) glDeleteQueries(GLsizei(perfQueries.size()), perfQueries.data());
  perfQueries.fill(0);
  perfQueriesMade = false;
  perfPending.fill(false);
  perfEnabled = false;
}
