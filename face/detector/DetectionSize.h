#pragma once
// The size of the picture given to the detector at each `Detection` setting: the frame scaled into
// the setting's pixel budget, never enlarged, at least 64 x 64, the width a multiple of 4. The
// plug-in's capture and `zolfx detect` both use it.

namespace zol {

inline constexpr int kDetectionSizes = 5;  // "Normal (320)" .. "Full (1920)"

// `detection` is clamped to 0..kDetectionSizes - 1; sizes below 1 count as 1.
void DetectionCaptureSize(int frameWidth, int frameHeight, int detection, int& width, int& height);

}  // namespace zol
