// The analysis field passes run alone and read back as floats, compared texel by texel with the
// passes' formulas worked out here in double precision from the same inputs (also read back).
#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "AnalysisFields.h"
#include "FullScreenQuad.h"
#include "GLTest.h"

namespace {

using Texel = std::array<float, 4>;

// A float copy of a field texture, looked up as the passes do: texels clamped to the edge, and
// bilinear filtering at texel coordinates whose integers are texel centres.
struct Field {
  int width = 0, height = 0;
  std::vector<Texel> texels;

  static Field Read(GLuint texture, int width, int height) {
    Field f;
    f.width = width;
    f.height = height;
    f.texels.resize(size_t(width) * height);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, f.texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return f;
  }
  const Texel& At(int x, int y) const {
    return texels[size_t(std::clamp(y, 0, height - 1)) * width + std::clamp(x, 0, width - 1)];
  }
  std::array<double, 4> Bilinear(double x, double y) const {
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    std::array<double, 4> out{};
    for (int c = 0; c < 4; ++c)
      out[c] = (1 - fy) * ((1 - fx) * At(x0, y0)[c] + fx * At(x0 + 1, y0)[c]) +
               fy * ((1 - fx) * At(x0, y0 + 1)[c] + fx * At(x0 + 1, y0 + 1)[c]);
    return out;
  }
};

double Smoothstep(double a, double b, double x) {
  const double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// The physics pass for texel (x, y): body velocity (rg) and displacement (ba) of the physics
// field, and the spring velocity (rg) of the spring record.
struct PhysicsResult {
  double v[2], D[2], s[2];
};

PhysicsResult PhysicsAt(int x, int y, const Field& mask, const Field& phys, const Field& spring, double dt) {
  const double ex = 1.0 / mask.width, ey = 1.0 / mask.height;
  auto sig = [&](int qx, int qy) { return 0.75 * mask.At(qx, qy)[1] + 0.25 * mask.At(qx, qy)[3]; };
  // The signal's central differences and its change since the previous frame, per texel.
  auto differences = [&](int qx, int qy) {
    const Texel& before = spring.At(qx, qy);
    return std::array<double, 3>{sig(qx + 1, qy) - sig(qx - 1, qy), sig(qx, qy + 1) - sig(qx, qy - 1),
                                 sig(qx, qy) - (0.75 * before[2] + 0.25 * before[3])};
  };
  auto interpolated = [&](double px, double py) {
    const int x0 = int(std::floor(px)), y0 = int(std::floor(py));
    const double fx = px - x0, fy = py - y0;
    std::array<double, 3> out{};
    const auto a = differences(x0, y0), b = differences(x0 + 1, y0), c = differences(x0, y0 + 1),
               d = differences(x0 + 1, y0 + 1);
    for (int k = 0; k < 3; ++k) out[k] = (1 - fy) * ((1 - fx) * a[k] + fx * b[k]) + fy * ((1 - fx) * c[k] + fx * d[k]);
    return out;
  };
  double Sxx = 0, Sxy = 0, Syy = 0, Sxt = 0, Syt = 0;
  for (int j = -2; j <= 2; ++j)
    for (int i = -2; i <= 2; ++i) {
      const auto d = interpolated(x + 1.5 * i, y + 1.5 * j);
      const double gx = d[0] / (2 * ex), gy = d[1] / (2 * ey), t = d[2] / dt, w = std::exp(-(i * i + j * j) * 0.25);
      Sxx += gx * gx * w;
      Sxy += gx * gy * w;
      Syy += gy * gy * w;
      Sxt += gx * t * w;
      Syt += gy * t * w;
    }
  const double tr = Sxx + Syy, lambda = 0.02 * tr + 0.001;
  const double det = std::max((Sxx + lambda) * (Syy + lambda) - Sxy * Sxy, 1e-6);
  double vn[2] = {-((Syy + lambda) * Sxt - Sxy * Syt) / det, -((Sxx + lambda) * Syt - Sxy * Sxt) / det};
  for (double& c : vn) c = std::clamp(c, -4.0, 4.0);
  const double gate = Smoothstep(0.03, 0.09, std::hypot(vn[0], vn[1]));
  const double confidence = Smoothstep(20, 200, tr);

  double neighbour[2] = {0, 0}, weights = 0;
  for (int k = 0; k < 8; ++k) {
    const double a = 2 * M_PI * k / 8;
    const double px = x + 2.5 * std::cos(a), py = y + 2.5 * std::sin(a);
    const double w = 0.3 + mask.Bilinear(px, py)[1];
    const auto p = phys.Bilinear(px, py);
    neighbour[0] += w * p[0];
    neighbour[1] += w * p[1];
    weights += w;
  }
  const Texel &F = mask.At(x, y), &Pp = phys.At(x, y), &Vp = spring.At(x, y);
  const double keep = std::exp(-dt * (4.0 + (1.5 - 4.0) * Smoothstep(0.3, 0.7, F[1])));
  const double stiffness = 101, damping = 2 * 0.35 * std::sqrt(stiffness);
  PhysicsResult r;
  for (int c = 0; c < 2; ++c) {
    const double carried = (neighbour[c] / weights + (Pp[c] - neighbour[c] / weights) * 0.35) * keep;
    r.v[c] = carried + (vn[c] * gate - carried) * 0.6 * confidence;
    const double accel = std::clamp((r.v[c] - Pp[c]) / dt, -6.0, 6.0);
    r.s[c] = Vp[c] + (-stiffness * Pp[2 + c] - damping * Vp[c] - 3.0 * accel) * dt;
    r.D[c] = std::clamp(Pp[2 + c] + r.s[c] * dt, -0.08, 0.08);
  }
  return r;
}

// The mask field's two blurs along one axis at texel (x, y): small (sigma 2 texels) and large (15
// taps 3 texels apart) of channel `small` and `large` of `f`.
void Blur(const Field& f, int x, int y, int dx, int dy, int smallChannel, int largeChannel, double& small,
          double& large) {
  double s = 0, sw = 0, l = 0, lw = 0;
  for (int i = -4; i <= 4; ++i) {
    const double w = std::exp(-i * i / 8.0);
    s += w * f.At(x + dx * i, y + dy * i)[smallChannel];
    sw += w;
  }
  for (int i = -7; i <= 7; ++i) {
    const double w = std::exp(-i * i / 32.0);
    l += w * f.At(x + 3 * dx * i, y + 3 * dy * i)[largeChannel];
    lw += w;
  }
  small = s / sw;
  large = l / lw;
}

class FieldPassesTest : public zoltest::GLTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fields.CompilePrograms(false));
    ASSERT_TRUE(quad.Initialise());
    bool fresh = false;
    ASSERT_TRUE(fields.Ensure(kWidth, kHeight, false, fresh));
    glGenTextures(1, &input);
    glBindTexture(GL_TEXTURE_2D, input);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  void TearDown() override {
    fields.FreePrograms();
    fields.Release();
    quad.Release();
    glDeleteTextures(1, &input);
  }

  // A premultiplied keyed disc, soft over 24 pixels, with a luma ramp, centred at `centreX`.
  void ShowDisc(float centreX) {
    std::vector<uint8_t> rgba(size_t(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const float d = std::hypot(x + 0.5f - centreX, (y + 0.5f - kHeight / 2.0f) * 1.3f);
        const float a = std::clamp((120.0f - d) / 24.0f, 0.0f, 1.0f);
        const float grey = 0.3f + 0.5f * x / kWidth;
        uint8_t* p = &rgba[(size_t(y) * kWidth + x) * 4];
        p[0] = p[1] = p[2] = uint8_t(std::lround(255.0f * grey * a));
        p[3] = uint8_t(std::lround(255.0f * a));
      }
    glBindTexture(GL_TEXTURE_2D, input);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
  }

  Field Read(GLuint texture) { return Field::Read(texture, fields.analysisWidth, fields.analysisHeight); }

  static constexpr int kWidth = 960, kHeight = 240;  // fields of 480 x 120
  fx::AnalysisFields fields;
  ffglex::FullScreenQuad quad;
  GLuint input = 0;
};

TEST_F(FieldPassesTest, PhysicsOfAMovingFigureFollowsItsFormulas) {
  const fx::TextureView view{input, 1.0f, 1.0f};
  fx::MaskSettings mask;  // alpha, no smoothing over time
  const float dt = 1.0f / 60.0f;
  for (int frame = 0; frame < 6; ++frame) {
    ShowDisc(300.0f + 7.0f * frame);  // 3.5 field texels a frame
    fields.RunMask(view, mask, quad);
    if (frame < 5) {
      fields.RunPhysics(dt, 1.0f, quad);
      continue;
    }
    const Field maskField = Read(fields.MaskField()), phys = Read(fields.PhysField()),
                spring = Read(fields.physVelocity.Current().texture);
    fields.RunPhysics(dt, 1.0f, quad);
    const Field physOut = Read(fields.PhysField()), springOut = Read(fields.physVelocity.Current().texture);
    double worst = 0, fastest = 0, farthest = 0;
    for (int y = 0; y < maskField.height; ++y)
      for (int x = 0; x < maskField.width; ++x) {
        const PhysicsResult want = PhysicsAt(x, y, maskField, phys, spring, dt);
        const Texel &p = physOut.At(x, y), &s = springOut.At(x, y);
        const double got[6] = {p[0], p[1], p[2], p[3], s[0], s[1]};
        const double expected[6] = {want.v[0], want.v[1], want.D[0], want.D[1], want.s[0], want.s[1]};
        // The results are stored as half floats: 11 significant bits.
        for (int c = 0; c < 6; ++c)
          worst = std::max(worst, std::fabs(got[c] - expected[c]) / (std::fabs(expected[c]) * 2e-3 + 2e-4));
        fastest = std::max(fastest, want.v[0]);
        farthest = std::max(farthest, std::fabs(want.D[0]));
      }
    EXPECT_LE(worst, 1.0);
    // The figure moves 7 / 960 of the picture in 1/60 s (0.44 uv per second) and drags the spring.
    EXPECT_GT(fastest, 0.2);
    EXPECT_GT(farthest, 1e-3);
  }
}

TEST_F(FieldPassesTest, MaskBlursAndSmoothingFollowTheirFormulas) {
  const fx::TextureView view{input, 1.0f, 1.0f};
  fx::MaskSettings mask;
  mask.amin = 0.3f;  // edge smoothing on
  for (int frame = 0; frame < 5; ++frame) {
    ShowDisc(300.0f + (frame < 4 ? 7.0f * frame : 60.0f));  // small steps, then a jump
    const Field before = Read(fields.MaskField());
    fields.RunMask(view, mask, quad);
    if (frame < 2) continue;  // the history's warm-up
    // The horizontal pass keeps the mask (r) and holds its blurs in g and b: checked here, then the
    // vertical pass and the smoothing are worked out from what it stored.
    const Field horizontal = Read(fields.maskFieldB.texture), out = Read(fields.MaskField());
    double worstHorizontal = 0;
    for (int y = 0; y < horizontal.height; ++y)
      for (int x = 0; x < horizontal.width; ++x) {
        double small, large;
        Blur(horizontal, x, y, 1, 0, 0, 0, small, large);
        worstHorizontal = std::max(
            {worstHorizontal, std::fabs(horizontal.At(x, y)[1] - small), std::fabs(horizontal.At(x, y)[2] - large)});
      }
    EXPECT_LT(worstHorizontal, 1e-3) << "frame " << frame;
    double worst = 0;
    int heldBack = 0;  // texels that changed and kept some of their past
    for (int y = 0; y < horizontal.height; ++y)
      for (int x = 0; x < horizontal.width; ++x) {
        double small, large;
        Blur(horizontal, x, y, 0, 1, 1, 2, small, large);
        const double cur[4] = {horizontal.At(x, y)[0], small, large, horizontal.At(x, y)[3]};
        for (int c = 0; c < 4; ++c) {
          const double prev = before.At(x, y)[c];
          const double a = std::clamp(mask.amin + Smoothstep(0.06, 0.35, std::fabs(cur[c] - prev)), 0.0, 1.0);
          worst = std::max(worst, std::fabs(out.At(x, y)[c] - (prev + (cur[c] - prev) * a)));
          heldBack += a < 0.9 && std::fabs(cur[c] - prev) > 0.02;
        }
      }
    // Half floats keep 11 significant bits, and this driver may round down: up to 2^-11 per store,
    // twice, plus the smoothing's slope.
    EXPECT_LT(worst, 2e-3) << "frame " << frame;
    EXPECT_GT(heldBack, 100) << "frame " << frame;
  }
}

}  // namespace
