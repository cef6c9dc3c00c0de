// The tiles that let the main pass skip the generic inertia's taps, on hand-made physics fields:
// every pixel whose taps can read a displacement must find its tile moving, and tiles out of reach
// stay at rest.
#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "FloatTexture.h"
#include "FullScreenQuad.h"
#include "GLTest.h"
#include "InertiaTiles.h"
#include "ScopedBindings.h"

namespace {

// A float field of w x h texels, zero but for displacement `d` (ba) at texel (hx, hy).
GLuint FieldWithOneDisplacement(int w, int h, int hx, int hy, float d) {
  std::vector<float> data(size_t(w) * h * 4, 0.0f);
  data[(size_t(hy) * w + hx) * 4 + 2] = d;
  return zoltest::FloatTexture(w, h, data);
}

std::vector<float> ReadTexture(GLuint texture, int w, int h) {
  std::vector<float> texels(size_t(w) * h * 4);
  ffglex::ScopedTextureBinding binding(texture);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, texels.data());
  return texels;
}

// Whether a bilinear read at frame coordinate (u, v), clamped to the frame, blends texel (hx, hy).
bool Blends(float u, float v, int w, int h, int hx, int hy) {
  auto covers = [](float p, int size, int hot) {
    const float t = std::clamp(p, 0.0f, 1.0f) * size - 0.5f;
    const int first = std::clamp(int(std::floor(t)), 0, size - 1), second = std::clamp(first + 1, 0, size - 1);
    return hot == first || hot == second;
  };
  return covers(u, w, hx) && covers(v, h, hy);
}

// Whether any of the main pass's nine taps at render pixel (x, y) reads texel (hx, hy): a
// golden-angle disc of radius 0.04 of the frame height.
bool TapsRead(int x, int y, int renderW, int renderH, int w, int h, int hx, int hy) {
  const float u = (x + 0.5f) / renderW, v = (y + 0.5f) / renderH, aspect = float(renderH) / renderW;
  for (int k = 0; k < 9; ++k) {
    const float angle = 2.39996f * k, radius = k == 0 ? 0.0f : 0.04f * std::sqrt(k / 8.0f);
    if (Blends(u + std::cos(angle) * radius * aspect, v + std::sin(angle) * radius, w, h, hx, hy)) return true;
  }
  return false;
}

class InertiaTilesTest : public zoltest::GLTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tiles.CompilePrograms());
    ASSERT_TRUE(quad.Initialise());
  }
  void TearDown() override {
    tiles.FreePrograms();
    tiles.Release();
    quad.Release();
  }

  fx::InertiaTiles tiles;
  ffglex::FullScreenQuad quad;
};

TEST_F(InertiaTilesTest, EveryPixelWhoseTapsReadADisplacementFindsItsTileMoving) {
  struct Case {
    int fieldW, fieldH, renderW, renderH, hotX, hotY;
  };
  const Case cases[] = {
      {96, 54, 320, 180, 47, 26},  // landscape, a displacement in the middle
      {96, 54, 320, 180, 0, 53},   // on a corner: clamped taps read it from outside the frame
      {48, 96, 90, 180, 31, 9},    // portrait
  };
  constexpr float kDisplacement = 0.003f;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fieldW << " x " << c.fieldH << ", texel " << c.hotX << ", " << c.hotY);
    const GLuint field = FieldWithOneDisplacement(c.fieldW, c.fieldH, c.hotX, c.hotY, kDisplacement);
    ASSERT_TRUE(tiles.Update(field, c.fieldW, c.fieldH, c.renderW, c.renderH, quad));
    int across = 0, down = 0;
    fx::InertiaTiles::TileCount(c.fieldW, c.fieldH, across, down);
    const std::vector<float> t = ReadTexture(tiles.Texture(), across, down);
    int tapped = 0, missed = 0;
    for (int y = 0; y < c.renderH; ++y)
      for (int x = 0; x < c.renderW; ++x) {
        if (!TapsRead(x, y, c.renderW, c.renderH, c.fieldW, c.fieldH, c.hotX, c.hotY)) continue;
        ++tapped;
        // The tile the wrapper looks up for this pixel.
        const int tx =
            std::min(int(std::floor((x + 0.5f) / c.renderW * c.fieldW / fx::InertiaTiles::kTile)), across - 1);
        const int ty = std::min(int(std::floor((y + 0.5f) / c.renderH * c.fieldH / fx::InertiaTiles::kTile)), down - 1);
        const float* tile = &t[(size_t(ty) * across + tx) * 4];
        missed += !(tile[0] > 0.99f * kDisplacement && tile[3] == 1.0f);
      }
    EXPECT_GT(tapped, 50);
    EXPECT_EQ(missed, 0);
    int atRest = 0;
    for (size_t i = 0; i < t.size(); i += 4) atRest += t[i] == 0.0f && t[i + 3] == 1.0f;
    EXPECT_GT(atRest, across * down / 2) << "tiles out of reach stay at rest";
    glDeleteTextures(1, &field);
  }
}

TEST_F(InertiaTilesTest, ADisplacementThatIsNotANumberKeepsItsTilesMoving) {
  const GLuint field = FieldWithOneDisplacement(96, 54, 40, 20, std::numeric_limits<float>::quiet_NaN());
  ASSERT_TRUE(tiles.Update(field, 96, 54, 320, 180, quad));
  const std::vector<float> t = ReadTexture(tiles.Texture(), 12, 7);
  EXPECT_GE(t[(size_t(2) * 12 + 5) * 4], 1e30f);  // the tile holding texel 40, 20
  glDeleteTextures(1, &field);
}

}  // namespace
