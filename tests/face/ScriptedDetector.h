#pragma once
// A stand-in for the face detector: writes prepared records into the result buffer, records what it was given,
// and can be held inside a detection until a test releases it.
#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace facetest {

using DetectorRecord = std::array<int16_t, 16>;

struct DetectorScript {
  std::vector<DetectorRecord> records;
  int count = 0;            // written as the face count; may differ from records.size()
  bool returnNull = false;  // the detector cannot run
  bool holdInside = false;  // block inside the call until Release()
  bool throws = false;      // the call throws std::bad_alloc, as a detector out of memory
  int calls = 0;
  bool inside = false;         // a call is blocked now
  std::vector<uint8_t> image;  // the last image passed in
  int width = 0, height = 0, step = 0;
};

// The one script the detector function reads; guarded by its own lock.
class ScriptedDetector {
 public:
  static ScriptedDetector& Instance();
  static int* Detect(unsigned char* resultBuffer, unsigned char* bgr, int width, int height, int step);

  void Reset(const DetectorScript& script);
  void SetRecords(const std::vector<DetectorRecord>& records, int count);
  void SetRecords(const std::vector<DetectorRecord>& records) { SetRecords(records, static_cast<int>(records.size())); }
  DetectorScript Snapshot();
  // Waits until a held call is inside the detector; false after a few seconds.
  bool WaitUntilInside();
  void Release();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  DetectorScript script_;
};

// A record: score in percent, box x, y, w, h, then eye0, eye1, nose, mouth corner 0, mouth corner 1 (x, y each).
DetectorRecord Record(int score, std::array<int, 4> box, std::array<int, 10> landmarks);

// An upright face of side s (frame units) with its top-left corner at x, y (y down), in the
// pixels of a w x h capture, its landmarks where a frontal face has them.
DetectorRecord SquareFace(float x, float y, float s, int w, int h);

}  // namespace facetest
