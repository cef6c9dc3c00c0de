#pragma once
// The performance log: while a file named "perf_on" lies in a brand folder, or FX_PERF is set, one
// line every 5 seconds with frame rate, GPU frame time and CPU frame time is appended to "perf.log"
// in a brand folder. GPU times come from a ring of timestamp queries that is read only when results
// are ready, so the log never waits for the GPU.
#include <GL/glew.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

class PerfLog {
 public:
  // Where the switch is: the FX_PERF variable and the brand folders that may hold "perf_on".
  struct Switch {
    bool forced = false;
    std::vector<std::string> folders;
  };
  using SwitchReader = std::function<Switch()>;

  static constexpr double kSwitchInterval = 3.0;  // seconds between looks at the switch
  static constexpr double kWriteInterval = 5.0;   // seconds between log lines

  // The process's own switch: FX_PERF (set at all counts) and the brand folders.
  static Switch ReadSwitch();

  explicit PerfLog(SwitchReader reader = &PerfLog::ReadSwitch);
  PerfLog(const PerfLog&) = delete;
  PerfLog& operator=(const PerfLog&) = delete;

  // At the start of a frame, `now` from the steady clock in seconds: looks at the switch when due,
  // collects GPU results that have arrived and marks the frame's GPU start.
  void perfFrameBegin(double now);
  // At the end of a frame that drew: marks the GPU end, counts the CPU time and writes the line
  // when it is due.
  void perfFrameEnd(double now, int viewportWidth, int viewportHeight, float renderScale);
  // Deletes the queries; logging resumes at the next look at the switch. Safe to repeat.
  void release();

  bool enabled() const { return perfEnabled; }
  const std::string& folder() const { return perfFolder; }

  // One log line as written: local time stamp, plug-in name, viewport, scale, fps, GPU and CPU times.
  static std::string FormatLine(const std::string& timeStamp, const std::string& pluginName, int width, int height,
                                float renderScale, double fps, double gpuAverage, double gpuMax, double cpuAverage,
                                double cpuMax);

 private:
  static constexpr int kPairs = 4;

  void LookAtSwitch(double now);
  void StartWindow(double now);
  void CollectGpuResults();
  void WriteLine(double now, int width, int height, float renderScale);

  SwitchReader readSwitch;
  bool perfEnabled = false;
  bool perfQueriesMade = false;
  std::array<GLuint, 2 * kPairs> perfQueries{};  // start and end of each ring slot
  std::array<bool, kPairs> perfPending{};
  int perfSlot = 0;
  double perfNextCheck = 0.0;
  double perfNextWrite = 0.0;
  double perfWindowStart = 0.0;
  double perfFrameStart = 0.0;
  double cpuTotalMs = 0.0, cpuMaxMs = 0.0;
  double gpuTotalMs = 0.0, gpuMaxMs = 0.0;
  int cpuFrames = 0, gpuFrames = 0;
  std::string perfFolder;
};
