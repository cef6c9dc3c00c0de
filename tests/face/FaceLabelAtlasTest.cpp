// The label atlas on the headless GL context: when it is used, what its rows say, and the texture units it leaves.
#include <gtest/gtest.h>

#include <algorithm>

#include "FaceLabelAtlas.h"
#include "GLTest.h"

namespace {

// Style numbers passed to Update; Surveillance is style 0 and Face Card style 10.
constexpr int kFaceCard = 10;
constexpr int kSurveillance = 0;

class FaceLabelAtlasTest : public zoltest::GLTest {
 protected:
  // Releasing in TearDown frees the atlas texture while the test's GL context still exists.
  void TearDown() override { atlas.Release(); }

  // Labels two faces in the given mode.
  void LabelTwoFaces(int mode) {
    for (int j = 0; j < 2; ++j) {
      faces[j].id = j + 1;
      faces[j].score = 0.9f;
      // Face 0 spans x 0.2..0.3 and face 1 spans x 0.6..0.7, both at y 0.4..0.6, so the boxes
      // never overlap.
      faces[j].box = {0.2f + 0.4f * j, 0.4f, 0.3f + 0.4f * j, 0.6f};
      labels.LabelFace(j, faces[j], mode);
    }
  }
  bool UVZero() const {
    return std::all_of(atlas.labelUV().begin(), atlas.labelUV().end(), [](float v) { return v == 0.0f; });
  }
  const text::FontCatalogue& catalogue = text::fontCatalogue();
  FaceLabels labels{[] { return 1.0; }};
  TrackedFace faces[2];
  FaceLabelAtlas atlas;
};

TEST_F(FaceLabelAtlasTest, DefaultsNeedNoAtlas) {
  LabelTwoFaces(0);
  // Surveillance with zeros in the two middle arguments builds nothing: Update returns false, the
  // texture stays 0 and every UV is zero.
  EXPECT_FALSE(atlas.Update(labels, 2, 0, 0, kSurveillance, catalogue));
  EXPECT_EQ(atlas.atlas().texture, 0u);
  EXPECT_TRUE(UVZero());
}

TEST_F(FaceLabelAtlasTest, FaceCardRendersEachFaceIntoItsRowWithTheMonospacedFace) {
  LabelTwoFaces(0);
  ASSERT_TRUE(atlas.Update(labels, 2, 0, 0, kFaceCard, catalogue));
  ASSERT_NE(atlas.atlas().texture, 0u);
  // Takes catalogue entry 6, or the last entry when the catalogue is shorter.
  const std::string& font = catalogue[std::min<size_t>(6, catalogue.size() - 1)].name;
  for (int j = 0; j < 2; ++j) {
    SCOPED_TRACE(j);
    EXPECT_EQ(atlas.atlas().rowKey[j], font + '\x1F' + labels.rowText(j));
    const float* uv = atlas.labelUV().data() + j * 4;
    EXPECT_EQ(uv[0], 0.0f);
    // Rows are 48 texels tall in a 1152-texel-high atlas, so row 1 spans v 48/1152 to 96/1152.
    EXPECT_FLOAT_EQ(uv[1], 48.0f * j / 1152.0f);
    // The u extent is the row width, at least 8 texels, over the 1024-texel atlas width.
    EXPECT_FLOAT_EQ(uv[2], std::max(atlas.atlas().rowWidth[j], 8.0f) / 1024.0f);
    EXPECT_GT(atlas.atlas().rowWidth[j], 8.0f);  // "BD26 90" in real glyphs
    EXPECT_FLOAT_EQ(uv[3], (48.0f * j + 48.0f) / 1152.0f);
  }
  // Only the first two faces have UVs (four floats each), so every entry from index 8 onward stays
  // zero.
  EXPECT_TRUE(std::all_of(atlas.labelUV().begin() + 8, atlas.labelUV().end(), [](float v) { return v == 0.0f; }));
}

TEST_F(FaceLabelAtlasTest, AnEmptyRowStillSpansEightTexelsAndLaterRowsKeepTheirText) {
  LabelTwoFaces(0);
  ASSERT_TRUE(atlas.Update(labels, 2, 1, 0, kSurveillance, catalogue));
  const std::string secondRow = atlas.atlas().rowKey[1];
  FaceLabels blank{[] { return 1.0; }};
  ASSERT_TRUE(atlas.Update(blank, 1, 1, 0, kSurveillance, catalogue));  // row 0 now holds an empty text
  // Row 0 now holds empty text, yet its u extent is still clamped to 8/1024.
  EXPECT_FLOAT_EQ(atlas.labelUV()[2], 8.0f / 1024.0f);
  EXPECT_EQ(atlas.atlas().rowKey[1], secondRow);
  // With one face labelled, row 1's texture is kept but its UV entries are zeroed.
  EXPECT_EQ(atlas.labelUV()[4 + 2], 0.0f);
}

TEST_F(FaceLabelAtlasTest, BindLeavesTheAtlasOnUnit7AndUnit1Active) {
  LabelTwoFaces(1);
  ASSERT_TRUE(atlas.Update(labels, 2, 0, 1, kSurveillance, catalogue));
  glActiveTexture(GL_TEXTURE1);
  atlas.Bind();
  GLint active = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  EXPECT_EQ(active, GL_TEXTURE1);
  glActiveTexture(GL_TEXTURE7);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), atlas.atlas().texture);
  // Unbinds unit 7 and returns to unit 0 so later tests start from default texture state.
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
}

}  // namespace
