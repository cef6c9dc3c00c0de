/*
 * FaceLabelAtlas renders each packed face's label text into its own row of one texture and records
 * where that row's text lies as u0, v0, u1, v1, which the shader samples on unit 7.
 */
#include "FaceLabelAtlas.h"

#include <algorithm>

namespace {

// Even an empty row spans a few texels so the shader's arithmetic stays finite.
constexpr float kMinRowWidth = 8.0f;

}  // namespace

bool FaceLabelAtlas::Update(const FaceLabels& labels, int faceCount, int font, int labelMode, int style,
                            const text::FontCatalogue& catalogue) {
  // Zeroed first, so a false return leaves every UV at zero.
  labelUV_.fill(0.0f);
  const std::optional<size_t> entry = LabelAtlasFont(font, labelMode, style, catalogue.size());
  if (!entry) return false;
  atlas_.ensure(kWidth, kRowHeight, kRows);
  constexpr float kHeight = static_cast<float>(kRowHeight * kRows);
  // A negative count renders no rows and a count above kRows renders only kRows rows.
  const int rows = std::clamp(faceCount, 0, kRows);
  for (int j = 0; j < rows; ++j) {
    const float width = atlas_.setRow(j, catalogue[*entry], labels.rowText(j));
    float* uv = labelUV_.data() + j * 4;
    uv[0] = 0.0f;
    uv[1] = static_cast<float>(kRowHeight * j) / kHeight;
    // u1 is the row's text width over the atlas width; an empty row of width 0 still gets 8 /
    // 1024.
    uv[2] = std::max(width, kMinRowWidth) / static_cast<float>(kWidth);
    uv[3] = static_cast<float>(kRowHeight * j + kRowHeight) / kHeight;
  }
  return true;
}

void FaceLabelAtlas::Bind() const {
  glActiveTexture(GL_TEXTURE0 + kTextureUnit);
  glBindTexture(GL_TEXTURE_2D, atlas_.texture);
  glActiveTexture(GL_TEXTURE1);
}
