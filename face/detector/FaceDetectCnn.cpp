/*
 * Runs the calling thread's FaceDetector behind the flat facedetect_cnn entry point and packs each
 * face into a fixed 16-short record after a 32-bit count. SetDetectionStopFlag stores a per-thread
 * flag that every later call on that thread passes to Detect.
 */
#include "FaceDetectCnn.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>

#include "FaceDetector.h"

namespace {

// Thread-local, so a flag set on one thread never stops detections running on another.
thread_local const std::atomic<bool>* stopFlag = nullptr;

constexpr int kMinSide = 16;
constexpr int kMaxSide = 8192;
constexpr int64_t kMaxPixels = 40'000'000;
// The count plus the most records that can be written fit the buffer, so writes at 4 + i * 32
// bytes stay inside it.
static_assert(4 + kFaceDetectMaxFaces * kFaceDetectRecordShorts * 2 <= kFaceDetectResultBytes);

// A step of at least width * 3 means each row holds width whole BGR pixels.
bool Usable(const unsigned char* image, int width, int height, int step) {
  return image && width >= kMinSide && height >= kMinSide && width <= kMaxSide && height <= kMaxSide &&
         int64_t(width) * height <= kMaxPixels && step >= width * 3;
}

// Clamped before rounding, so out-of-range values saturate: 40000.2 gives 32767 rather than a
// wrapped value.
int16_t Short(float v) {
  const float limit = std::numeric_limits<int16_t>::max();
  return static_cast<int16_t>(std::lround(std::clamp(v, -limit, limit)));
}

// The model gives the mouth centre; the corners sit on either side of it, parallel to the eyes.
void Record(const zol::FaceCandidate& face, int16_t out[kFaceDetectRecordShorts]) {
  using K = zol::FaceCandidate;
  const zol::FacePoint* p = face.keypoints;
  // For eyes at (100, 50) and (140, 50), halfMouth is (18, 0): the corners sit at mouth.x - 18 and
  // mouth.x + 18.
  const float halfMouthX = 0.45f * (p[K::kLeftEye].x - p[K::kRightEye].x);
  const float halfMouthY = 0.45f * (p[K::kLeftEye].y - p[K::kRightEye].y);
  // Width and height are taken from the rounded corner, so x + width lands on the rounded x1.
  const int16_t x = Short(face.x0), y = Short(face.y0);
  const int16_t values[kFaceDetectRecordShorts] = {
      static_cast<int16_t>(std::clamp(static_cast<int>(face.score * 100.0f), 0, 100)),
      x,
      y,
      Short(face.x1 - x),
      Short(face.y1 - y),
      Short(p[K::kRightEye].x),
      Short(p[K::kRightEye].y),
      Short(p[K::kLeftEye].x),
      Short(p[K::kLeftEye].y),
      Short(p[K::kNose].x),
      Short(p[K::kNose].y),
      Short(p[K::kMouth].x - halfMouthX),
      Short(p[K::kMouth].y - halfMouthY),
      Short(p[K::kMouth].x + halfMouthX),
      Short(p[K::kMouth].y + halfMouthY),
      0};
  std::memcpy(out, values, sizeof(values));
}

}  // namespace

int* facedetect_cnn(unsigned char* result_buffer, unsigned char* bgr_image, int width, int height, int step) {
  if (!result_buffer) return nullptr;
  int32_t count = 0;
  if (Usable(bgr_image, width, height, step)) {
    try {
      zol::FaceDetector& detector = zol::FaceDetector::ForThisThread();
      detector.Detect({bgr_image, width, height, step}, stopFlag);
      const auto& faces = detector.Faces();
      count = static_cast<int32_t>(std::min<size_t>(faces.size(), kFaceDetectMaxFaces));
      for (int i = 0; i < count; ++i) {
        int16_t record[kFaceDetectRecordShorts];
        Record(faces[i], record);
        std::memcpy(result_buffer + 4 + i * sizeof(record), record, sizeof(record));
      }
    } catch (const std::exception&) {
      // A detector that cannot run (no memory for its buffers) reports no faces; the caller treats
      // that like an empty frame.
      count = 0;
    }
  }
  // The count is written last, so an exception after some records were copied still reports 0
  // faces.
  std::memcpy(result_buffer, &count, sizeof(count));
  return reinterpret_cast<int*>(result_buffer);
}

void zol::SetDetectionStopFlag(const std::atomic<bool>* flag) {
  // Only the pointer is kept: the flag must outlive every later detection on this thread.
  stopFlag = flag;
}
