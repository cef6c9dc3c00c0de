/*
 * Packs the track list into the shader's fixed vec4 arrays through Put, which writes entry j at
 * floats j*4 to j*4+3. Tracks past kMaxFaces are left out, and the zero fill keeps unused entries
 * at alpha 0.
 */
#include "FaceUniforms.h"

#include <algorithm>

namespace {

void Put(FaceUniforms::Vec4Array& array, int j, float a, float b, float c, float d) {
  float* entry = array.data() + j * 4;
  entry[0] = a;
  entry[1] = b;
  entry[2] = c;
  entry[3] = d;
}

void Put(FaceUniforms::Vec4Array& array, int j, const std::array<float, 4>& v) {
  Put(array, j, v[0], v[1], v[2], v[3]);
}

}  // namespace

void FaceUniforms::Pack(const std::vector<TrackedFace>& tracks, float boxPad) {
  faceBox.fill(0.0f);
  faceInfo.fill(0.0f);
  faceEyes.fill(0.0f);
  faceNM.fill(0.0f);
  faceCount = static_cast<int>(std::min<size_t>(tracks.size(), kMaxFaces));
  for (int j = 0; j < faceCount; ++j) {
    const TrackedFace& t = tracks[j];
    const auto& b = t.box;
    // Half the pad goes to each side: width 0.2 with boxPad 0.25 gives padX 0.025, so the padded
    // width is 0.25.
    const float padX = (b[2] - b[0]) * boxPad / 2.0f;
    const float padY = (b[3] - b[1]) * boxPad / 2.0f;
    Put(faceBox, j, b[0] - padX, b[1] - padY, b[2] + padX, b[3] + padY);
    Put(faceInfo, j, t.alpha, static_cast<float>(t.id), t.score, t.age);
    Put(faceEyes, j, t.eyes);
    Put(faceNM, j, t.noseMouth);
  }
}
