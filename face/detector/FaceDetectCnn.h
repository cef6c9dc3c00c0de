#pragma once
// The face detector's entry point.
//
// `result_buffer` holds kFaceDetectResultBytes bytes. The detector writes a 32-bit face count at
// offset 0, then from offset 4 one record of 16 int16 per face, best first, at most
// kFaceDetectMaxFaces: [0] score in percent (0..100, on the calibrated scale of ScoreScale.h),
// [1] [2] x, y of the box's top-left corner and [3] [4] its width and height in pixels of the given
// image (y down), [5..14] five landmarks as x, y: the subject's right eye (image left), the left
// eye, the nose tip and the two mouth corners; [15] is 0.
//
// `bgr_image` is blue, green, red bytes, the top row first, `step` bytes a row. Returns a
// pointer to the count, or null for a null result buffer. Unusable pictures give a count of 0.
// Each calling thread gets its own network buffers, made on its first call.
#include <atomic>

inline constexpr int kFaceDetectResultBytes = 0x9000;
inline constexpr int kFaceDetectRecordShorts = 16;
inline constexpr int kFaceDetectMaxFaces = 1024;

int* facedetect_cnn(unsigned char* result_buffer, unsigned char* bgr_image, int width, int height, int step);

namespace zol {
// Lets detections on the calling thread end early: while `*flag` is true, facedetect_cnn stops
// after the network layer it is in and reports no faces. Null (the default) never stops.
void SetDetectionStopFlag(const std::atomic<bool>* flag);
}  // namespace zol
