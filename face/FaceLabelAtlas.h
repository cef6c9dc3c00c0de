#pragma once
// The label texts rendered with a real font, one atlas row per packed face, for the shader to sample on unit 7.
#include <GL/glew.h>

#include <array>

#include "FaceLabels.h"
#include "FontCatalogue.h"
#include "TextAtlas.h"

class FaceLabelAtlas {
 public:
  static constexpr int kWidth = 1024;
  static constexpr int kRowHeight = 48;
  static constexpr int kRows = FaceLabels::kMaxFaces;
  static constexpr int kTextureUnit = 7;
  using UVArray = std::array<float, kRows * 4>;

  // Renders rows 0 .. faceCount-1 from the labels' row texts when the atlas is needed this frame, filling
  // labelUV (u0, v0, u1, v1 per face). Returns whether it is used; when not, labelUV is all zero and no texture
  // is created. Rows from faceCount on keep what they held.
  bool Update(const FaceLabels& labels, int faceCount, int font, int labelMode, int style,
              const text::FontCatalogue& catalogue);
  // Binds the atlas to unit 7 and makes unit 1 active again, as the uniform hook expects to find it.
  void Bind() const;
  void Release() { atlas_.release(); }

  const UVArray& labelUV() const { return labelUV_; }
  const text::TextAtlas& atlas() const { return atlas_; }

 private:
  text::TextAtlas atlas_;
  UVArray labelUV_{};
};
