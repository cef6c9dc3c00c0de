// Debris: the piece simulation read back from its state textures and compared with the formulas
// worked out here, the draw pass's depth compositing, and the layer in the running framework.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Debris.h"
#include "Embedded.h"
#include "FXBase.h"
#include "FloatTexture.h"
#include "GLTest.h"
#include "Pixels.h"
#include "Probe.h"
#include "ScopedBindings.h"

ZOL_EMBEDDED(zol_glsl_debris_draw);

namespace {

using Texel = std::array<float, 4>;

// One piece as the four state textures hold it.
struct Piece {
  Texel s0, s1, s2,
      s3;  // pos, vel | life, gravity, angle, spin | size, phase, spawned, lifespan | z, vz, tilt, tilt speed
};

void WriteTexel(const RenderTarget& target, int x, const Texel& v) {
  ffglex::ScopedTextureBinding binding(target.texture);
  glTexSubImage2D(GL_TEXTURE_2D, 0, x, 0, 1, 1, GL_RGBA, GL_FLOAT, v.data());
}

Texel ReadTexel(const RenderTarget& target, int x) {
  Texel v{};
  ffglex::ScopedFBOBinding binding(target.framebuffer);
  glReadPixels(x, 0, 1, 1, GL_RGBA, GL_FLOAT, v.data());
  return v;
}

// A float texture of w x h texels, each `texel(u, v)` at its centre's coordinate.
template <class F>
GLuint FieldTexture(int w, int h, F texel) {
  std::vector<float> data;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Texel t = texel((x + 0.5f) / w, (y + 0.5f) / h);
      data.insert(data.end(), t.begin(), t.end());
    }
  return zoltest::FloatTexture(w, h, data);
}

// The debris layer on its own, 64 x 36 (the aspect of 1280 x 720), with hand-made fields.
class DebrisTest : public zoltest::GLTest {
 protected:
  static constexpr int kW = 64, kH = 36;

  void SetUp() override {
    ASSERT_TRUE(debris.CompilePrograms());
    ASSERT_TRUE(quad.Initialise());
    ASSERT_TRUE(debris.Ensure(kW, kH, kW, kH));
    ASSERT_TRUE(output.Create(kW, kH, GL_RGBA8));
    empty = FieldTexture(4, 4, [](float, float) { return Texel{0, 0, 0, 0}; });
    in.physField = in.maskField = empty;
    in.amount = 0.0f;  // no births unless a test asks
  }
  void TearDown() override {
    debris.FreePrograms();
    debris.Release();
    output.Release();
    quad.Release();
    for (GLuint t : textures) glDeleteTextures(1, &t);
    glDeleteTextures(1, &empty);
    unsetenv("ZOL_PROBE_SHADER");
    unsetenv("ZOL_PROBE_KIND");
  }

  void Put(int i, const Piece& p) {
    WriteTexel(debris.s0.Current(), i, p.s0);
    WriteTexel(debris.s1.Current(), i, p.s1);
    WriteTexel(debris.s2.Current(), i, p.s2);
    WriteTexel(debris.s3.Current(), i, p.s3);
  }
  Piece Get(int i) {
    return {ReadTexel(debris.s0.Current(), i), ReadTexel(debris.s1.Current(), i), ReadTexel(debris.s2.Current(), i),
            ReadTexel(debris.s3.Current(), i)};
  }
  // The effect's picture the pieces break from: `colour` (premultiplied) on the left half, `right` on the other.
  void FillSource(const std::array<uint8_t, 4>& left, const std::array<uint8_t, 4>& right) {
    std::vector<uint8_t> px;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        px.insert(px.end(), (x < kW / 2 ? left : right).begin(), (x < kW / 2 ? left : right).end());
    ffglex::ScopedTextureBinding binding(debris.debrisSource.texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  }
  zoltest::HostPicture DrawFrame(int row) {
    const GLint viewport[4] = {0, 0, kW, kH};
    {
      ffglex::ScopedFBOBinding binding(output.framebuffer);
      ffglex::ScopedViewport keep;
      debris.Draw(viewport, 1.0f / 60.0f, row, quad);
    }
    zoltest::HostPicture out{std::vector<uint8_t>(size_t(kW) * kH * 4), kW};
    ffglex::ScopedFBOBinding binding(output.framebuffer);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, out.px.data());
    return out;
  }
  GLuint Own(GLuint texture) {
    textures.push_back(texture);
    return texture;
  }

  fx::Debris debris;
  fx::Debris::StepInputs in;
  ffglex::FullScreenQuad quad;
  RenderTarget output;
  GLuint empty = 0;
  std::vector<GLuint> textures;
};

// One frame of a living piece away from the body, the floor and the sides, by the formulas.
Piece FreeFlight(const Piece& p, const fx::DebrisMaterial& m, float dt) {
  Piece q = p;
  const float sMid = 0.5f * (m.mSizeMin + m.mSizeMax);
  const float tau = m.mTau * std::clamp(p.s2[0] / std::max(sMid, 1e-4f), 0.35f, 2.8f);
  const float k = std::exp(-dt / tau);
  const float gy = -p.s1[1] * tau;
  q.s0[2] = p.s0[2] * k;
  q.s0[3] = gy + (p.s0[3] - gy) * k;
  q.s0[0] = p.s0[0] + p.s0[2] * tau * (1.0f - k);
  q.s0[1] = p.s0[1] + gy * dt + (p.s0[3] - gy) * tau * (1.0f - k);
  q.s1[0] = p.s1[0] - dt / (m.mLife * p.s2[3]);
  q.s1[2] = p.s1[2] + p.s1[3] * dt;
  q.s1[3] = p.s1[3] * std::exp(-dt / 1.5f);
  q.s3[1] = p.s3[1] * k;
  q.s3[0] = std::clamp(p.s3[0] + q.s3[1] * dt, -1.1f, 3.0f);
  q.s3[2] = p.s3[2] + p.s3[3] * dt;
  q.s3[3] = p.s3[3] * std::exp(-dt / 2.0f);
  return q;
}

void ExpectPiece(const Piece& got, const Piece& want) {
  const Texel* g[4] = {&got.s0, &got.s1, &got.s2, &got.s3};
  const Texel* w[4] = {&want.s0, &want.s1, &want.s2, &want.s3};
  for (int s = 0; s < 4; ++s)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR((*g[s])[c], (*w[s])[c], 2e-5f + 2e-5f * std::fabs((*w[s])[c])) << "s" << s << "[" << c << "]";
}

TEST_F(DebrisTest, AStepFollowsDragGravityAndLifeOfTheMaterialsRow) {
  const Piece start{
      {0.4f, 0.6f, 0.3f, 0.2f}, {0.8f, 4.9f, 0.5f, 2.0f}, {0.02f, 1.0f, 0.0f, 1.3f}, {0.5f, 0.4f, 0.2f, 1.5f}};
  for (int row : {0, 3}) {  // Fragment and Water: different drag, sizes and lifespans
    SCOPED_TRACE("row " + std::to_string(row));
    Put(7, start);
    in.row = row;
    in.dt = 1.0f / 30.0f;
    debris.Step(in, quad);
    Piece want = FreeFlight(start, fx::DebrisMaterialRow(row), in.dt);
    want.s2[2] = 0.0f;  // no longer new
    ExpectPiece(Get(7), want);
    Put(7, start);  // the next row starts from the same piece
  }
}

TEST_F(DebrisTest, PiecesBounceOffTheBodyUnlessTheyAreLight) {
  // Inside the person everywhere, the wide blur rising to the right: the outward normal points left.
  in.maskField = Own(FieldTexture(64, 64, [](float u, float) { return Texel{1, 1, u, 0.5f}; }));
  const Piece start{{0.5f, 0.5f, 0.5f, 0.0f}, {0.5f, 0.0f, 0.0f, 0.0f}, {0.02f, 0.0f, 0.0f, 1.0f}, {0, 0, 0, 0}};
  const float aspect = float(kW) / kH;
  for (int row : {0, 6}) {  // Fragment, Light
    SCOPED_TRACE("row " + std::to_string(row));
    const fx::DebrisMaterial& m = fx::DebrisMaterialRow(row);
    Put(0, start);
    in.row = row;
    debris.Step(in, quad);
    const Piece free = FreeFlight(start, m, in.dt);
    const Piece got = Get(0);
    if (m.mCollide > 0.0f) {
      // Moving into the body: the normal part turns round at restitution 0.25, the piece is pushed
      // out by ((F.g - 0.5) * 0.03 + 0.004) along the normal.
      EXPECT_NEAR(got.s0[2], -m.mRest * free.s0[2], 1e-4f);
      EXPECT_NEAR(got.s0[0], free.s0[0] - (0.5f * 0.03f + 0.004f) / aspect, 1e-4f);
    } else {
      // Light flies on as if there were no body (its turbulence adds at most 0.0073 uv/s here).
      EXPECT_NEAR(got.s0[2], free.s0[2], 0.01f);
      EXPECT_NEAR(got.s0[0], free.s0[0], 1e-3f);
    }
  }
}

TEST_F(DebrisTest, WithoutGroundPiecesFallOutOfTheFrameAndDie) {
  const Piece start{{0.5f, 0.1f, 0.0f, -1.0f}, {1.0f, 4.9f, 0.0f, 0.0f}, {0.02f, 0.0f, 0.0f, 1.0f}, {0, 0, 0, 0}};
  for (float ground : {1.0f, 0.0f}) {
    SCOPED_TRACE("Ground " + std::to_string(ground));
    Put(3, start);
    in.row = 1;  // Solid
    in.ground = ground;
    for (int frame = 0; frame < 30; ++frame) debris.Step(in, quad);
    const Piece got = Get(3);
    if (ground > 0.5f) {
      EXPECT_GE(got.s0[1], 0.03f + 0.02f / 2 - 1e-5f);  // resting on the floor
      EXPECT_GT(got.s1[0], 0.0f);
    } else {
      EXPECT_LT(got.s0[1], -0.2f);
      EXPECT_EQ(got.s1[0], 0.0f);
    }
  }
}

TEST_F(DebrisTest, BirthsOnAFastOutlineRiseAsGasAndFallAsSolids) {
  // A disc whose wide blur crosses 0.5 on its outline, the body moving fast up and to the right,
  // the effect opaque everywhere.
  in.maskField = Own(FieldTexture(128, 72, [](float u, float v) {
    const float d = std::hypot((u - 0.5f) * kW / kH, v - 0.5f);
    const float b = std::clamp(0.5f + (0.25f - d) / 0.1f, 0.0f, 1.0f);
    return Texel{d < 0.25f ? 1.0f : 0.0f, b, b, 0.5f};
  }));
  in.physField = Own(FieldTexture(4, 4, [](float, float) { return Texel{0.6f, 0.3f, 0, 0}; }));
  FillSource({128, 128, 128, 255}, {128, 128, 128, 255});
  in.amount = 1.0f;
  for (int row : {5, 1}) {  // Gas Fire, Solid
    SCOPED_TRACE("row " + std::to_string(row));
    debris.Release();
    ASSERT_TRUE(debris.Ensure(kW, kH, kW, kH));
    FillSource({128, 128, 128, 255}, {128, 128, 128, 255});
    in.row = row;
    for (int frame = 0; frame < 30; ++frame) debris.Step(in, quad);
    int living = 0;
    float meanVy = 0.0f;
    for (int i = 0; i < fx::Debris::kPieces; ++i) {
      const Piece p = Get(i);
      if (p.s1[0] <= 0.0f) continue;
      ++living;
      meanVy += p.s0[3];
    }
    ASSERT_GT(living, 10);
    meanVy /= living;
    if (row == 5) {
      EXPECT_GT(meanVy, 0.05f);  // negative gravity: gas rises
    } else {
      EXPECT_LT(meanVy, -0.2f);
    }
  }
}

TEST_F(DebrisTest, PiecesBehindTheBodyHideUnderOpaquePixelsAndShowInFront) {
  // Left half opaque grey, right half transparent; one light piece at the left half's centre.
  FillSource({100, 100, 100, 255}, {0, 0, 0, 0});
  const int cx = kW / 4, cy = kH / 2;
  struct Case {
    float z;
    float x;
    bool shows;
  };
  const Case cases[] = {{0.0f, 0.25f, false}, {-0.5f, 0.25f, true}, {0.0f, 0.75f, true}};
  const float aspect = float(kW) / kH, mid = aspect / 2;
  for (const Case& c : cases) {
    SCOPED_TRACE("z " + std::to_string(c.z) + " at x " + std::to_string(c.x));
    for (int i = 0; i < fx::Debris::kPieces; ++i) Put(i, Piece{});
    // Placed so that its perspective projection lands at x.
    const float persp = 2.0f / std::max(2.0f + c.z, 0.35f);
    const float x = (mid + (c.x * aspect - mid) / persp) / aspect;
    Put(0, Piece{{x, 0.5f, 0, 0}, {1.0f, 0, 0, 0}, {0.1f, 0, 0, 1}, {c.z, 0, 0, 0}});
    const zoltest::HostPicture out = DrawFrame(6);  // Light
    const int px = c.x < 0.5f ? cx : 3 * kW / 4;
    if (c.shows) {
      EXPECT_GT(out.Byte(px, cy, 0), c.x < 0.5f ? 140 : 60);
    } else {
      for (int k = 0; k < 4; ++k) EXPECT_EQ(out.Byte(px, cy, k), k < 3 ? 100 : 255);
    }
  }
  // Without a living piece the output is the effect's picture.
  for (int i = 0; i < fx::Debris::kPieces; ++i) Put(i, Piece{});
  const zoltest::HostPicture out = DrawFrame(6);
  EXPECT_EQ(out.Byte(cx, cy, 0), 100);
  EXPECT_EQ(out.Byte(3 * kW / 4, cy, 3), 0);
}

// The Part's draw taken literally: every pixel of the output visits all 96 pieces, with the
// material's values as uniforms. The frame's draw must give the same picture while it visits only
// the tiles and pieces its masks name, with programs built per material.
class LiteralDraw {
 public:
  bool Compile() {
    return program.Compile(
        "#version 410 core\n"
        "flat out uvec4 pieceBits;\n"
        "void main() {\n"
        "  pieceBits = uvec4(0xffffffffu);\n"
        "  int c = gl_VertexID % 6;\n"
        "  vec2 t = vec2(c == 1 || c == 2 || c == 4 ? 1.0 : 0.0, c == 2 || c == 4 || c == 5 ? 1.0 : 0.0);\n"
        "  gl_Position = vec4(t * 2.0 - 1.0, 0.0, 1.0);\n"
        "}\n",
        std::string(ZOL_TEXT(zol_glsl_debris_draw)), "literal debris draw");
  }
  ~LiteralDraw() {
    program.Free();
    if (buffer) glDeleteBuffers(1, &buffer);
    if (vertexArray) glDeleteVertexArrays(1, &vertexArray);
  }
  // Draws into the bound framebuffer at (0, 0, w, h).
  void Draw(fx::Debris& debris, const std::vector<Piece>& pieces, int row, int w, int h) {
    std::vector<float> block(4 * 4 * fx::Debris::kPieces, 0.0f);  // s0[96], s1[96], s2[96], s3[96]
    for (size_t i = 0; i < pieces.size(); ++i) {
      const Texel* s[4] = {&pieces[i].s0, &pieces[i].s1, &pieces[i].s2, &pieces[i].s3};
      for (int k = 0; k < 4; ++k) std::copy(s[k]->begin(), s[k]->end(), block.begin() + (k * 96 + i) * 4);
    }
    if (!buffer) glGenBuffers(1, &buffer);
    glBindBuffer(GL_UNIFORM_BUFFER, buffer);
    glBufferData(GL_UNIFORM_BUFFER, GLsizeiptr(block.size() * sizeof(float)), block.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    glBindBufferBase(GL_UNIFORM_BUFFER, 3, buffer);
    glUniformBlockBinding(program.Name(), glGetUniformBlockIndex(program.Name(), "DebrisPieces"), 3);

    glUseProgram(program.Name());
    const fx::DebrisMaterial& m = fx::DebrisMaterialRow(row);
    const std::pair<const char*, float> values[] = {
        {"mLife", m.mLife},         {"mStretch", m.mStretch}, {"mExpand", m.mExpand},      {"mTwinkle", m.mTwinkle},
        {"mAdditive", m.mAdditive}, {"mQuant", m.mQuant},     {"mFlutA", m.mFlutA},        {"mFlutW", m.mFlutW},
        {"lastDt", 1.0f / 60.0f},   {"aspect", float(w) / h}, {"ptime", debris.debrisTime}};
    for (const auto& [name, value] : values) program.SetFloat(name, value);
    program.SetInt("mShape", m.mShape);
    program.SetVec4("viewportRect", 0, 0, float(w), float(h));
    fx::TextureUnits units;
    units.Bind(program, "fxTex", 0, debris.debrisSource.texture);
    units.Bind(program, "atlasTex", 1, debris.debrisAtlas.texture);
    if (!vertexArray) glGenVertexArrays(1, &vertexArray);
    ffglex::ScopedVAOBinding binding(vertexArray);
    glViewport(0, 0, w, h);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindBufferBase(GL_UNIFORM_BUFFER, 3, 0);
  }

 private:
  ffglex::GLProgram program;
  GLuint buffer = 0, vertexArray = 0;
};

// What `draw` leaves in `target` (w x h at the origin), drawn over transparent black.
template <class Draw>
zoltest::HostPicture Render(const RenderTarget& target, int w, int h, Draw draw) {
  zoltest::HostPicture out{std::vector<uint8_t>(size_t(w) * h * 4), w};
  ffglex::ScopedFBOBinding binding(target.framebuffer);
  ffglex::ScopedViewport keep;
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  draw();
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.px.data());
  return out;
}

// The effect's picture (w x h) and the atlas, as the draw reads them.
void Upload(const fx::Debris& debris, int w, int h, const std::vector<uint8_t>& source,
            const std::vector<uint8_t>& atlas) {
  ffglex::ScopedTextureBinding binding(debris.debrisSource.texture);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, source.data());
  ffglex::ScopedTextureBinding atlasBinding(debris.debrisAtlas.texture);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 384, 256, GL_RGBA, GL_UNSIGNED_BYTE, atlas.data());
}

// Material `row` at w x h drawn by the frame's draw, with its own program (frames are drawn until
// the driver has linked it), and by the literal draw of `pieces`; false when the program never
// came.
bool DrawBothWays(fx::Debris& debris, const ffglex::FullScreenQuad& quad, LiteralDraw& literal,
                  const std::vector<Piece>& pieces, int row, int w, int h, zoltest::HostPicture& got,
                  zoltest::HostPicture& want) {
  RenderTarget target;
  if (!target.Create(w, h, GL_RGBA8)) return false;
  const GLint viewport[4] = {0, 0, w, h};
  auto frame = [&] { debris.Draw(viewport, 1.0f / 60.0f, row, quad); };
  for (int wait = 0; !debris.SpecialisedDrawReady(row) && wait < 500; ++wait) {
    Render(target, w, h, frame);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const bool ready = debris.SpecialisedDrawReady(row);
  got = Render(target, w, h, frame);
  want = Render(target, w, h, [&] { literal.Draw(debris, pieces, row, w, h); });
  target.Release();
  return ready;
}

// How many bytes of two pictures differ by more than 1.
int Differ(const zoltest::HostPicture& a, const zoltest::HostPicture& b) {
  int differ = 0;
  for (size_t k = 0; k < a.px.size(); ++k) differ += std::abs(a.px[k] - b.px[k]) > 1;
  return differ;
}

TEST_F(DebrisTest, TheTiledDrawOfEveryMaterialEqualsEveryPixelVisitingEveryPiece) {
  // 256 x 144, so that a piece spans a few tiles. Opaque on the left, transparent on the right; a
  // patterned atlas; six living pieces: two that overlap (one in front, one melting at the end of
  // its life), one far behind on the transparent side, one fast, one fading, one hovering over the
  // floor.
  const int w = 256, h = 144;
  ASSERT_TRUE(debris.Ensure(w, h, w, h));
  RenderTarget target;
  ASSERT_TRUE(target.Create(w, h, GL_RGBA8));
  zoltest::HostPicture source{std::vector<uint8_t>(size_t(w) * h * 4), w};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (x < w / 2)
        std::copy_n(std::array<uint8_t, 4>{90, 120, 60, 255}.begin(), 4, &source.px[(size_t(y) * w + x) * 4]);
  {
    ffglex::ScopedTextureBinding binding(debris.debrisSource.texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, source.px.data());
    std::vector<uint8_t> atlas(384 * 256 * 4);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 384; ++x) {
        uint8_t* p = &atlas[(size_t(y) * 384 + x) * 4];
        const uint8_t a = uint8_t(128 + (x % 32) * 4);
        p[0] = uint8_t(a * (x % 32) / 32), p[1] = uint8_t(a * (y % 32) / 32), p[2] = uint8_t(a / 2), p[3] = a;
      }
    ffglex::ScopedTextureBinding atlasBinding(debris.debrisAtlas.texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 384, 256, GL_RGBA, GL_UNSIGNED_BYTE, atlas.data());
  }
  std::vector<Piece> pieces(fx::Debris::kPieces);
  pieces[3] = {{0.2f, 0.5f, 0.3f, 0.1f}, {0.9f, 1.0f, 0.3f, 1.0f}, {0.15f, 1.3f, 0, 1}, {0.0f, 0, 0.2f, 0}};
  pieces[4] = {{0.26f, 0.55f, -0.2f, 0.0f}, {0.15f, 1.0f, 1.1f, 0.0f}, {0.12f, 7.7f, 0, 1}, {-0.5f, 0, 2.0f, 0}};
  pieces[20] = {{0.7f, 0.5f, 0.0f, 0.2f}, {0.7f, 1.0f, 2.0f, 0.0f}, {0.2f, 3.1f, 0, 1}, {0.4f, 0, 0.5f, 0}};
  pieces[41] = {{0.4f, 0.3f, 1.5f, 0.8f}, {1.0f, 1.0f, 0.0f, 0.0f}, {0.1f, 5.2f, 0, 1}, {0.0f, 0, 0.0f, 0}};
  pieces[77] = {{0.85f, 0.8f, 0.0f, 0.0f}, {0.2f, 1.0f, 0.7f, 0.0f}, {0.1f, 2.4f, 0, 1}, {-0.2f, 0, 1.0f, 0}};
  pieces[95] = {{0.75f, 0.195f, 0.1f, 0.0f}, {0.8f, 1.0f, 0.0f, 0.0f}, {0.1f, 4.4f, 0, 1}, {0.0f, 0, 0.0f, 0}};
  for (int i = 0; i < fx::Debris::kPieces; ++i) Put(i, pieces[i]);
  LiteralDraw literal;
  ASSERT_TRUE(literal.Compile());
  auto render = [&](auto draw) { return Render(target, w, h, draw); };
  const GLint viewport[4] = {0, 0, w, h};
  for (int row = 0; row < fx::kDebrisMaterials; ++row) {
    // The first draw of a material uses the general program while the driver builds the one
    // specialised on it; later draws use that one once it is linked.
    for (bool specialised : {false, true}) {
      SCOPED_TRACE("row " + std::to_string(row) + (specialised ? ", specialised program" : ", general program"));
      for (int wait = 0; specialised && !debris.SpecialisedDrawReady(row) && wait < 500; ++wait) {
        render([&] { debris.Draw(viewport, 1.0f / 60.0f, row, quad); });
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      ASSERT_EQ(debris.SpecialisedDrawReady(row), specialised);
      const zoltest::HostPicture tiled = render([&] { debris.Draw(viewport, 1.0f / 60.0f, row, quad); });
      const zoltest::HostPicture want = render([&] { literal.Draw(debris, pieces, row, w, h); });
      int differ = 0, shown = 0;
      for (size_t k = 0; k < want.px.size(); ++k) {
        differ += std::abs(tiled.px[k] - want.px[k]) > 1;
        shown += std::abs(tiled.px[k] - source.px[k]) > 8;
      }
      EXPECT_EQ(differ, 0);
      EXPECT_GT(shown, 2000);  // the pieces are there to compare
      // The floor shadow below the hovering piece, out of its own reach (not of the big gas
      // cloud's): 0.5 exp(-12 x 0.165) exp(-(5 x 0.0196)^2 / 0.02) of black.
      if (row != 5) {
        EXPECT_NEAR(tiled.Byte(192, 1, 3), 11, 1);
      }
    }
  }
  target.Release();
}

TEST_F(DebrisTest, WithoutSpecialisingEveryFrameIsDrawnTileByTileAndEqualsEveryPixelVisitingEveryPiece) {
  // As FX_GENERAL_PROGRAM asks: the general program draws every frame, and the material's own
  // program is never built. Fast, big and overlapping pieces on an opaque left half.
  const int w = 128, h = 72;
  ASSERT_TRUE(debris.Ensure(w, h, w, h));
  {
    std::vector<uint8_t> source(size_t(w) * h * 4), atlas(384 * 256 * 4);
    for (size_t k = 0; k < source.size(); k += 4)
      if ((k / 4) % w < size_t(w / 2)) source[k] = 90, source[k + 1] = 120, source[k + 2] = 60, source[k + 3] = 255;
    for (size_t k = 0; k < atlas.size(); ++k) atlas[k] = uint8_t(100 + (k * 7) % 150);
    ffglex::ScopedTextureBinding binding(debris.debrisSource.texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, source.data());
    ffglex::ScopedTextureBinding atlasBinding(debris.debrisAtlas.texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 384, 256, GL_RGBA, GL_UNSIGNED_BYTE, atlas.data());
  }
  std::vector<Piece> pieces(fx::Debris::kPieces);
  pieces[2] = {{0.3f, 0.5f, 0.9f, 0.3f}, {0.9f, 1.0f, 0.3f, 1.0f}, {0.15f, 1.3f, 0, 1}, {0.0f, 0, 0.2f, 0}};
  pieces[9] = {{0.33f, 0.52f, -0.2f, 0.1f}, {0.3f, 1.0f, 1.1f, 0.0f}, {0.12f, 7.7f, 0, 1}, {-0.5f, 0, 2.0f, 0}};
  pieces[60] = {{0.7f, 0.12f, 0.1f, 0.0f}, {0.8f, 1.0f, 0.0f, 0.0f}, {0.1f, 4.4f, 0, 1}, {0.3f, 0, 0.0f, 0}};
  for (int i = 0; i < fx::Debris::kPieces; ++i) Put(i, pieces[i]);
  debris.specialise = false;
  LiteralDraw literal;
  ASSERT_TRUE(literal.Compile());
  RenderTarget target;
  ASSERT_TRUE(target.Create(w, h, GL_RGBA8));
  const GLint viewport[4] = {0, 0, w, h};
  auto render = [&](auto draw) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    ffglex::ScopedFBOBinding binding(target.framebuffer);
    ffglex::ScopedViewport keep;
    draw();
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
  };
  for (int row = 0; row < fx::kDebrisMaterials; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    const std::vector<uint8_t> tiled = render([&] { debris.Draw(viewport, 1.0f / 60.0f, row, quad); });
    const std::vector<uint8_t> want = render([&] { literal.Draw(debris, pieces, row, w, h); });
    EXPECT_FALSE(debris.SpecialisedDrawReady(row));
    int differ = 0, shown = 0;
    for (size_t k = 0; k < want.size(); ++k) {
      differ += std::abs(tiled[k] - want[k]) > 1;
      const int source = (k / 4) % w < size_t(w / 2) ? std::array<int, 4>{90, 120, 60, 255}[k % 4] : 0;
      shown += std::abs(tiled[k] - source) > 8;
    }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(shown, 300);  // the pieces are there to compare
  }
  target.Release();
}

TEST_F(DebrisTest, TheLayeredDrawScalesTheEffectUpFillsOnlyTheHostsViewportAndGivesItsStateBack) {
  // The effect drawn at half the output's size. The same pieces drawn with the material's own
  // program at the origin of a target of the output's size (which must match every pixel visiting
  // every piece), and inside a larger host framebuffer at an offset, with blending on and a colour
  // mask set by the host: the viewport holds the same picture, the rest keeps the host's marker,
  // and the host's blend state and colour mask come back.
  const int w = 96, h = 54, x0 = 6, y0 = 4, fw = w + 10, fh = h + 7;
  ASSERT_TRUE(debris.Ensure(w / 2, h / 2, w, h));
  {
    std::vector<uint8_t> source(size_t(w / 2) * (h / 2) * 4);
    for (size_t k = 0; k < source.size(); k += 4) {
      const bool left = (k / 4) % (w / 2) < size_t(w / 4);
      source[k] = left ? 90 : 0, source[k + 1] = left ? 120 : 0, source[k + 2] = left ? 60 : 0;
      source[k + 3] = left ? 255 : 0;
    }
    ffglex::ScopedTextureBinding binding(debris.debrisSource.texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w / 2, h / 2, GL_RGBA, GL_UNSIGNED_BYTE, source.data());
    const std::vector<uint8_t> atlas(384 * 256 * 4, 200);  // grey, opaque enough to show
    ffglex::ScopedTextureBinding atlasBinding(debris.debrisAtlas.texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 384, 256, GL_RGBA, GL_UNSIGNED_BYTE, atlas.data());
  }
  std::vector<Piece> pieces(fx::Debris::kPieces);
  pieces[10] = {{0.3f, 0.5f, 0.4f, 0.2f}, {0.9f, 1.0f, 0.3f, 1.0f}, {0.15f, 1.3f, 0, 1}, {0.0f, 0, 0.2f, 0}};
  pieces[11] = {{0.35f, 0.55f, -0.3f, 0.1f}, {0.2f, 1.0f, 1.1f, 0.0f}, {0.12f, 7.7f, 0, 1}, {-0.5f, 0, 2.0f, 0}};
  pieces[12] = {{0.8f, 0.1f, 0.1f, 0.0f}, {0.8f, 1.0f, 0.0f, 0.0f}, {0.1f, 4.4f, 0, 1}, {0.0f, 0, 0.0f, 0}};
  for (int i = 0; i < fx::Debris::kPieces; ++i) Put(i, pieces[i]);
  LiteralDraw literal;
  ASSERT_TRUE(literal.Compile());
  RenderTarget origin, host;
  ASSERT_TRUE(origin.Create(w, h, GL_RGBA8));
  ASSERT_TRUE(host.Create(fw, fh, GL_RGBA8));
  auto readOrigin = [&](auto draw) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    ffglex::ScopedFBOBinding binding(origin.framebuffer);
    ffglex::ScopedViewport keep;
    draw();
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
  };
  for (int row : {0, 5, 7}) {  // colours only, colours and glows, glows only
    SCOPED_TRACE("row " + std::to_string(row));
    const GLint atOrigin[4] = {0, 0, w, h}, atOffset[4] = {x0, y0, w, h};
    for (int wait = 0; !debris.SpecialisedDrawReady(row) && wait < 500; ++wait) {
      readOrigin([&] { debris.Draw(atOrigin, 1.0f / 60.0f, row, quad); });
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(debris.SpecialisedDrawReady(row));
    const std::vector<uint8_t> want = readOrigin([&] { debris.Draw(atOrigin, 1.0f / 60.0f, row, quad); });
    const std::vector<uint8_t> literalPicture = readOrigin([&] { literal.Draw(debris, pieces, row, w, h); });
    std::vector<uint8_t> got(size_t(fw) * fh * 4);
    {
      ffglex::ScopedFBOBinding binding(host.framebuffer);
      ffglex::ScopedViewport keep;
      glViewport(0, 0, fw, fh);
      glClearColor(7 / 255.0f, 8 / 255.0f, 9 / 255.0f, 10 / 255.0f);
      glClear(GL_COLOR_BUFFER_BIT);
      glEnablei(GL_BLEND, 0);
      glBlendFuncSeparatei(0, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO);
      glColorMaski(2, GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
      glViewport(x0, y0, w, h);
      debris.Draw(atOffset, 1.0f / 60.0f, row, quad);
      GLint src = 0, dst = 0;
      glGetIntegeri_v(GL_BLEND_SRC_RGB, 0, &src);
      glGetIntegeri_v(GL_BLEND_DST_RGB, 0, &dst);
      GLboolean mask[4] = {};
      glGetBooleani_v(GL_COLOR_WRITEMASK, 2, mask);
      EXPECT_TRUE(glIsEnabledi(GL_BLEND, 0));
      EXPECT_EQ(src, GL_SRC_ALPHA);
      EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
      EXPECT_TRUE(mask[0] == GL_TRUE && mask[1] == GL_FALSE && mask[2] == GL_TRUE && mask[3] == GL_FALSE);
      glDisablei(GL_BLEND, 0);
      glBlendFuncSeparatei(0, GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
      glColorMaski(2, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      glReadPixels(0, 0, fw, fh, GL_RGBA, GL_UNSIGNED_BYTE, got.data());
    }
    int differ = 0, unlike = 0, outside = 0, shown = 0;
    for (int y = 0; y < fh; ++y)
      for (int x = 0; x < fw; ++x)
        for (int k = 0; k < 4; ++k) {
          const int value = got[(size_t(y) * fw + x) * 4 + k];
          if (x < x0 || x >= x0 + w || y < y0 || y >= y0 + h) {
            outside += value != 7 + k;
            continue;
          }
          const size_t i = (size_t(y - y0) * w + (x - x0)) * 4 + k;
          differ += value != want[i];
          unlike += std::abs(want[i] - literalPicture[i]) > 1;
          // Away from the effect's own edge, which the scaling blurs.
          if (std::abs(x - x0 - w / 2) > 2)
            shown += std::abs(want[i] - (x - x0 < w / 2 ? std::array<int, 4>{90, 120, 60, 255}[k] : 0)) > 8;
        }
    EXPECT_EQ(unlike, 0);
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(outside, 0);
    EXPECT_GT(shown, 200);  // the pieces are there to compare
  }
  origin.Release();
  host.Release();
}

TEST_F(DebrisTest, TheLayersHoldOnlyWhatTheMaterialDrawsInto) {
  // Colours only: front and back; glows only: the two glow layers; both: all four. A change of
  // material gives back the layers the new one does not draw into.
  const std::size_t layer = std::size_t(kW) * kH * 4 * sizeof(float);
  const struct {
    int row;
    std::size_t layers;
  } cases[] = {{0, 2}, {5, 4}, {3, 2}, {7, 2}, {6, 2}, {5, 4}, {9, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE("row " + std::to_string(c.row));
    for (int wait = 0; !debris.SpecialisedDrawReady(c.row) && wait < 500; ++wait) {
      DrawFrame(c.row);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(debris.SpecialisedDrawReady(c.row));
    DrawFrame(c.row);
    EXPECT_EQ(debris.LayerBytes(), c.layers * layer);
  }
  debris.Release();
  EXPECT_EQ(debris.LayerBytes(), 0u);
}

TEST_F(DebrisTest, HalfFloatLayersStayWithinAStepOfEveryPixelVisitingEveryPiece) {
  // Above a size the layers are half floats. Eight pieces piled on one spot, in front and behind,
  // and one on the floor casting its shadow: every value within one step of the literal draw, in
  // half the memory.
  debris.fullFloatLayerPixels = 0;
  FillSource({90, 120, 60, 255}, {0, 0, 0, 0});
  {
    const std::vector<uint8_t> atlas(384 * 256 * 4, 200);
    ffglex::ScopedTextureBinding binding(debris.debrisAtlas.texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 384, 256, GL_RGBA, GL_UNSIGNED_BYTE, atlas.data());
  }
  std::vector<Piece> pieces(fx::Debris::kPieces);
  for (int i = 0; i < 8; ++i)
    pieces[i] = {{0.42f + 0.02f * i, 0.5f + 0.02f * (i % 3), 0.2f, -0.1f},
                 {0.9f, 1.0f, 0.7f * i, 0.0f},
                 {0.2f, 1.3f * i, 0, 1},
                 {i % 2 ? -0.5f : 0.3f, 0, 0.3f * i, 0}};
  pieces[8] = {{0.8f, 0.1f, 0.1f, 0.0f}, {0.8f, 1.0f, 0.0f, 0.0f}, {0.1f, 4.4f, 0, 1}, {0.0f, 0, 0.0f, 0}};
  for (int i = 0; i < fx::Debris::kPieces; ++i) Put(i, pieces[i]);
  LiteralDraw literal;
  ASSERT_TRUE(literal.Compile());
  const std::size_t halfLayer = std::size_t(kW) * kH * 4 * 2;
  for (const auto& [row, layers] : {std::pair{0, 2}, {5, 4}, {7, 2}}) {
    SCOPED_TRACE("row " + std::to_string(row));
    for (int wait = 0; !debris.SpecialisedDrawReady(row) && wait < 500; ++wait) {
      DrawFrame(row);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(debris.SpecialisedDrawReady(row));
    const zoltest::HostPicture got = DrawFrame(row);
    EXPECT_EQ(debris.LayerBytes(), layers * halfLayer);
    std::vector<uint8_t> want(got.px.size());
    {
      ffglex::ScopedFBOBinding binding(output.framebuffer);
      ffglex::ScopedViewport keep;
      literal.Draw(debris, pieces, row, kW, kH);
      glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, want.data());
    }
    int unlike = 0, shown = 0;
    for (size_t k = 0; k < want.size(); ++k) {
      unlike += std::abs(got.px[k] - want[k]) > 1;
      const int x = int(k / 4) % kW;
      shown += got.px[k] != (x < kW / 2 ? std::array<int, 4>{90, 120, 60, 255}[k % 4] : 0);
    }
    EXPECT_EQ(unlike, 0);
    EXPECT_GT(shown, 100);  // the pieces are there to compare
  }
}

TEST_F(DebrisTest, TheLayeredDrawHoldsWholeFloorShadowsAndEndBlurs) {
  // A shadow's box shrinks with its piece's height, a melting piece's with its fading blur. One
  // piece lying on the floor (a wide, dark shadow), one high above it (a small, faint one) and a
  // tilted one halfway through melting, over a transparent picture: the layered draw equals the
  // literal draw everywhere, and the faint shadow keeps its peak, 0.5 exp(-12 x 0.18) of black.
  const int w = 256, h = 144;
  ASSERT_TRUE(debris.Ensure(w, h, w, h));
  Upload(debris, w, h, std::vector<uint8_t>(size_t(w) * h * 4, 0), std::vector<uint8_t>(384 * 256 * 4, 200));
  std::vector<Piece> pieces(fx::Debris::kPieces);
  pieces[10] = {{0.3f, 0.03f, 0.0f, 0.0f}, {0.9f, 1.0f, 0.4f, 0.0f}, {0.06f, 2.0f, 0, 1}, {0.0f, 0, 0.0f, 0}};
  pieces[50] = {{0.75f, 0.21f, 0.0f, 0.0f}, {0.9f, 1.0f, 1.0f, 0.0f}, {0.06f, 5.0f, 0, 1}, {0.0f, 0, 0.0f, 0}};
  pieces[70] = {{0.5f, 0.6f, 0.0f, 0.0f}, {0.25f, 1.0f, 0.5f, 0.0f}, {0.15f, 1.0f, 0, 1}, {0.0f, 0, 1.2f, 0}};
  for (int i = 0; i < fx::Debris::kPieces; ++i) Put(i, pieces[i]);
  LiteralDraw literal;
  ASSERT_TRUE(literal.Compile());
  for (int row : {0, 7}) {  // the shadow in the back layer, and in the front glow layer
    SCOPED_TRACE("row " + std::to_string(row));
    zoltest::HostPicture got, want;
    ASSERT_TRUE(DrawBothWays(debris, quad, literal, pieces, row, w, h, got, want));
    int shaded = 0;
    for (int y = 0; y < h * 8 / 100; ++y)
      for (int x = 0; x < w; ++x) shaded += want.Byte(x, y, 3) > 0;
    EXPECT_EQ(Differ(got, want), 0);
    EXPECT_GT(shaded, 600);
    EXPECT_NEAR(got.Byte(192, 4, 3), 15, 1);
    EXPECT_EQ(got.Byte(192, 4, 0), 0);
  }
}

TEST_F(DebrisTest, LightingReadsTheSameTexelsWhenItsTapsFallOnTexelCentres) {
  // At a height that is a multiple of 20 the lighting's taps, 0.05 picture heights away, are whole
  // texels (9 here) and the material's program fetches them as they are. Over a picture that
  // changes from one texel to the next, lit pieces in front and behind must come out as the literal
  // draw's filtered reads make them.
  const int w = 320, h = 180;
  ASSERT_TRUE(debris.Ensure(w, h, w, h));
  std::vector<uint8_t> source(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &source[(size_t(y) * w + x) * 4];
      const uint8_t a = uint8_t(x % 4 == 0 ? 255 : 60 + 40 * (y % 3));
      p[0] = uint8_t(a * (x % 7) / 6), p[1] = uint8_t(a * (y % 5) / 4), p[2] = uint8_t(a * ((x + y) % 3) / 2);
      p[3] = a;
    }
  Upload(debris, w, h, source, std::vector<uint8_t>(384 * 256 * 4, 160));
  std::vector<Piece> pieces(fx::Debris::kPieces);
  pieces[5] = {{0.3f, 0.5f, 0.1f, 0.0f}, {0.9f, 1.0f, 0.4f, 0.0f}, {0.15f, 2.0f, 0, 1}, {-0.4f, 0, 0.5f, 0}};
  pieces[6] = {{0.7f, 0.6f, 0.0f, 0.1f}, {0.9f, 1.0f, 1.4f, 0.0f}, {0.15f, 5.0f, 0, 1}, {0.0f, 0, 0.3f, 0}};
  pieces[7] = {{0.98f, 0.03f, 0.0f, 0.0f}, {0.9f, 1.0f, 2.4f, 0.0f}, {0.12f, 3.0f, 0, 1}, {-0.3f, 0, 0.0f, 0}};
  for (int i = 0; i < fx::Debris::kPieces; ++i) Put(i, pieces[i]);
  LiteralDraw literal;
  ASSERT_TRUE(literal.Compile());
  for (int row : {0, 3}) {  // Fragment, Water
    SCOPED_TRACE("row " + std::to_string(row));
    zoltest::HostPicture got, want;
    ASSERT_TRUE(DrawBothWays(debris, quad, literal, pieces, row, w, h, got, want));
    int shown = 0;
    for (size_t k = 0; k < got.px.size(); ++k) shown += std::abs(got.px[k] - source[k]) > 8;
    EXPECT_EQ(Differ(got, want), 0);
    EXPECT_GT(shown, 3000);  // the pieces are there to compare
  }
}

TEST_F(DebrisTest, AutoIsTheEffectsMaterialAndTheFaceEffectsIsViscous) {
  auto s = StartSession(32, 32);
  const auto* face = dynamic_cast<FXBase*>(static_cast<CFFGLPlugin*>(s->Instance()));
  ASSERT_NE(face, nullptr);
  const int row = fx::DebrisMaterialFor(1, face->AutoMaterial());
  EXPECT_EQ(row, fx::DebrisMaterialFor(6, 0));  // the "Viscous" label
  EXPECT_EQ(fx::DebrisMaterialRow(row).mShape, 3);
  EXPECT_EQ(fx::DebrisMaterialRow(row).mFric, 0.9f);
  EXPECT_EQ(fx::DebrisMaterialFor(0, 4), -1);  // "None"
}

// ---- In the running framework ----

class DebrisFrameTest : public zoltest::GLTest {
 protected:
  void TearDown() override {
    unsetenv("ZOL_PROBE_SHADER");
    unsetenv("ZOL_PROBE_KIND");
  }
};

TEST_F(DebrisFrameTest, AMovingKeyedFigureShedsPiecesAndAStillOneNone) {
  // A keyed disc that the effect passes through moves 3 pixels a frame, or stands still. Each run
  // is compared with the same frames without debris, away from the disc.
  zoltest::SetProbeShader("void main() { fragColor = texture(inputTexture, i_uv); }\n");
  setenv("ZOL_PROBE_KIND", "0", 1);
  const int w = 128, h = 72, frames = 16;
  auto centre = [](bool moving, int frame) { return 30.0f + (moving ? 3.0f * frame : 0.0f); };
  auto run = [&](const char* material, float amount, bool moving) {
    zolfx::RenderSession s(zoltest::ProbePlugin(), w, h);
    std::string error;
    EXPECT_TRUE(s.Start(error)) << error;
    Set(s, "Render_Scale", std::string("Full"));
    Set(s, "Material", std::string(material));
    Set(s, "Debris", amount);
    std::vector<std::vector<uint8_t>> out;
    for (int frame = 0; frame < frames; ++frame) {
      s.SetInput(zoltest::DiscImage(w, h, centre(moving, frame), 36.0f, 14.0f));
      EXPECT_TRUE(s.RenderFrame(frame / 60.0));
      out.push_back(s.ReadHostPixels());
    }
    return out;
  };
  struct Case {
    const char* material;
    float amount;
    bool moving;
    bool sheds;
  };
  const Case cases[] = {
      {"Sparks", 1.0f, true, true},
      {"Sparks", 1.0f, false, false},
      {"None", 1.0f, true, false},
      {"Sparks", 0.0f, true, false},
  };
  for (bool moving : {true, false}) {
    const auto plain = run("None", 0.0f, moving);
    for (const Case& c : cases) {
      if (c.moving != moving) continue;
      SCOPED_TRACE(std::string(c.material) + " Debris " + std::to_string(c.amount) + (moving ? " moving" : " still"));
      const auto out = run(c.material, c.amount, moving);
      int changed = 0;
      for (int frame = 0; frame < frames; ++frame)
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            if (std::hypot(x + 0.5f - centre(moving, frame), y + 0.5f - 36.0f) < 18.0f) continue;
            const size_t i = (size_t(y) * w + x) * 4;
            for (int k = 0; k < 4; ++k) changed += std::abs(out[frame][i + k] - plain[frame][i + k]) > 2;
          }
      if (c.sheds) {
        EXPECT_GT(changed, 20);
      } else {
        EXPECT_EQ(changed, 0);
      }
    }
  }
}

}  // namespace
