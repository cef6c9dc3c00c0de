/*
 * Serves detection calls from one process-wide script guarded by a mutex, with a condition
 * variable for the hold. Detect records the image it is given, can block until Release clears the
 * hold, and then fails or writes the scripted count and records into the caller's buffer. Tests
 * set the script with Reset or SetRecords, read a copy with Snapshot, and use WaitUntilInside and
 * Release to observe and end a held call.
 */
#include "ScriptedDetector.h"

#include <chrono>
#include <cstring>
#include <new>

namespace facetest {

ScriptedDetector& ScriptedDetector::Instance() {
  static ScriptedDetector detector;
  return detector;
}

int* ScriptedDetector::Detect(unsigned char* resultBuffer, unsigned char* bgr, int width, int height, int step) {
  ScriptedDetector& self = Instance();
  std::unique_lock lock(self.mutex_);
  DetectorScript& s = self.script_;
  ++s.calls;
  // step x height bytes are copied, so row padding beyond width pixels is kept.
  s.image.assign(bgr, bgr + static_cast<size_t>(step) * height);
  s.width = width;
  s.height = height;
  s.step = step;
  if (s.holdInside) {
    s.inside = true;
    self.changed_.notify_all();
    // The wait releases the mutex, so Snapshot and Release can run while the call is held.
    self.changed_.wait(lock, [&] { return !s.holdInside; });
    s.inside = false;
  }
  // Both failure modes apply after the hold, so a held call can still end by throwing or by
  // returning null.
  if (s.throws) throw std::bad_alloc();
  if (s.returnNull) return nullptr;
  const int32_t count = s.count;
  // The buffer holds an int32 count at offset 0 and then every record, 16 int16 values each, from
  // offset 4. Records are copied whatever the count says.
  std::memcpy(resultBuffer, &count, sizeof count);
  std::memcpy(resultBuffer + 4, s.records.data(), s.records.size() * sizeof(DetectorRecord));
  return reinterpret_cast<int*>(resultBuffer);
}

void ScriptedDetector::Reset(const DetectorScript& script) {
  std::lock_guard lock(mutex_);
  script_ = script;
}

void ScriptedDetector::SetRecords(const std::vector<DetectorRecord>& records, int count) {
  std::lock_guard lock(mutex_);
  script_.records = records;
  script_.count = count;
}

DetectorScript ScriptedDetector::Snapshot() {
  std::lock_guard lock(mutex_);
  return script_;
}

bool ScriptedDetector::WaitUntilInside() {
  std::unique_lock lock(mutex_);
  // Returns false if no call is held within five seconds.
  return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return script_.inside; });
}

void ScriptedDetector::Release() {
  std::lock_guard lock(mutex_);
  script_.holdInside = false;
  changed_.notify_all();
}

DetectorRecord Record(int score, std::array<int, 4> box, std::array<int, 10> landmarks) {
  DetectorRecord r{};
  r[0] = static_cast<int16_t>(score);
  for (int i = 0; i < 4; ++i) r[1 + i] = static_cast<int16_t>(box[i]);
  for (int i = 0; i < 10; ++i) r[5 + i] = static_cast<int16_t>(landmarks[i]);
  return r;
}

// Values are rounded to pixels per axis: 0.3 on a 640-wide capture gives 192. The side s is scaled
// by w and by h separately, so the box is square in frame units.
DetectorRecord SquareFace(float x, float y, float s, int w, int h) {
  auto px = [](float v, int size) { return static_cast<int>(v * size + 0.5f); };
  return Record(
      95, {px(x, w), px(y, h), px(s, w), px(s, h)},
      {px(x + 0.3f * s, w), px(y + 0.4f * s, h), px(x + 0.7f * s, w), px(y + 0.4f * s, h), px(x + 0.5f * s, w),
       px(y + 0.6f * s, h), px(x + 0.35f * s, w), px(y + 0.8f * s, h), px(x + 0.65f * s, w), px(y + 0.8f * s, h)});
}

}  // namespace facetest
