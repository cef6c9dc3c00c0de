#pragma once
// One face found by the network, in pixels of the whole image (y down).
namespace zol {

struct FacePoint {
  float x = 0, y = 0;
};

struct FaceCandidate {
  enum Keypoint { kRightEye = 0, kLeftEye, kNose, kMouth, kKeypointCount };
  float score = 0;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // The subject's right eye (image left), left eye, nose tip, mouth centre.
  FacePoint keypoints[kKeypointCount];

  float Width() const { return x1 - x0; }
  float Height() const { return y1 - y0; }
};

// Intersection over union of two boxes; 0 when either is empty.
float IntersectionOverUnion(const FaceCandidate& a, const FaceCandidate& b);

}  // namespace zol
