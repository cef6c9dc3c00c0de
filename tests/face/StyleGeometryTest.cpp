// The geometry of two styles, run from their own shader files through the probe plug-in with one
// face of known position: Petal Drape's early-outs must not change its picture, and Measure's tags
// must start at their quad's corner and read as the value they show.
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>

#include "GLTest.h"
#include "Probe.h"

namespace {

std::string ReadSource(const std::string& relative) {
  std::ifstream in(zoltest::SourcePath(relative));
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// One face, eyes level, in frame coordinates; the face effect's uniforms and helpers as stand-ins.
constexpr float kLoX = 0.40f, kLoY = 0.36f, kHiX = 0.60f, kHiY = 0.66f;
constexpr float kEye1X = 0.45f, kEye2X = 0.55f, kEyeY = 0.56f;

std::string FaceStandIns(const std::string& parameters) {
  std::ostringstream s;
  s << "#define MAXF 24\nconst int faceCount = 1;\n#define time 1.25\n"
    << parameters
    << "float faceAlpha(int i) { return 1.0; }\n"
       "float faceId(int i) { return 7.0; }\n"
    << "vec2 faceLo(int i) { return toP(vec2(" << kLoX << ", " << kLoY << ")); }\n"
    << "vec2 faceHi(int i) { return toP(vec2(" << kHiX << ", " << kHiY << ")); }\n"
    << "vec2 faceEye1(int i) { return toP(vec2(" << kEye1X << ", " << kEyeY << ")); }\n"
    << "vec2 faceEye2(int i) { return toP(vec2(" << kEye2X << ", " << kEyeY << ")); }\n"
    << "vec2 faceMouth(int i) { return toP(vec2(0.5, 0.44)); }\n"
       "void eyeAxes(int i, out float ed, out vec2 ax, out vec2 ay) {\n"
       "  ed = max(length(faceEye2(i) - faceEye1(i)), 0.001);\n"
       "  ax = (faceEye2(i) - faceEye1(i)) / ed;\n"
       "  ay = vec2(-ax.y, ax.x);\n"
       "  if (dot(ay, faceEye1(i) - faceMouth(i)) < 0.0) ay = -ay;\n"
       "}\n"
       "vec4 layerPM(vec3 col, float cov) { return vec4(col * cov, cov); }\n"
       "uint withBit(uint set, int bit, bool reaches) { return reaches ? set | (1u << uint(bit)) : set; }\n"
       "int takeBit(inout uint set) { int bit = findLSB(set); set &= set - 1u; return bit; }\n"
       "uint faceCandidates() { return (1u << uint(faceCount)) - 1u; }\n"
       "float segmentLine(vec2 P, vec2 a, vec2 b, float w) {\n"
       "  vec2 pa = P - a, ba = b - a;\n"
       "  float t = clamp(dot(pa, ba) / max(dot(ba, ba), 1e-8), 0.0, 1.0);\n"
       "  return 1.0 - smoothstep(0.0, w, length(pa - ba * t));\n"
       "}\n"
       "struct FacePixel { vec2 uv; vec2 P; float px; int pal; vec4 s; vec3 rgb; float L; float grain; bool crowd; "
       "};\n";
  // Every digit cell fully inked, so that any ink in a tag's margin shows.
  s << "float glyph(vec2 lp, int g) { return all(greaterThanEqual(lp, vec2(0.0))) && all(lessThan(lp, vec2(1.0))) ? "
       "1.0 : 0.0; }\n";
  return s.str();
}

std::string StyleProbe(const std::string& parameters, const std::string& style, const std::string& call) {
  return FaceStandIns(parameters) + style +
         "void main() {\n"
         "  FacePixel f;\n"
         "  f.uv = i_uv / maxUV;\n"
         "  f.P = toP(f.uv);\n"
         "  f.px = PX();\n"
         "  f.s = srcPM(f.uv);\n"
         "  f.rgb = f.s.a > 1e-4 ? f.s.rgb / f.s.a : vec3(0.0);\n"
         "  fragColor = safePM(" +
         call + "(f));\n}\n";
}

class StyleGeometryTest : public zoltest::GLTest {
 protected:
  void TearDown() override { unsetenv("ZOL_PROBE_SHADER"); }

  // The host's picture (premultiplied RGBA, bottom row first) of the effect text on a grey input.
  std::vector<uint8_t> Render(const std::string& effect) {
    zoltest::SetProbeShader(effect);
    zolfx::RenderSession s(zoltest::ProbePlugin(), kWidth, kHeight);
    std::string error;
    EXPECT_TRUE(s.Start(error)) << error;
    Set(s, "Render_Scale", std::string("Full"));
    s.SetInput(zoltest::SolidImage(kWidth, kHeight, 40, 40, 40));
    EXPECT_TRUE(s.RenderFrame(0.0));
    return s.ReadHostPixels();
  }

  static constexpr int kWidth = 320, kHeight = 240;
};

TEST_F(StyleGeometryTest, PetalDrapeLooksTheSameWithAndWithoutItsEarlyOut) {
  const std::string style = ReadSource("face/shaders/style_petal_drape.glsl");
  // The reference visits every face and every blossom cell.
  const std::string unbounded = Replaced(Replaced(style, "&& !drapeBeyondReach(b.lp, b.hw, b.hh, b.cs, b.ed)", ""),
                                         "drapeBlossomReaches(q, drapeCellAround(q, sc, k), n, sc, b.fid)", "true");
  // Wide, tall, dense and large blossoms, so that they reach as far as they can.
  const std::string parameters =
      "const float Density = 1.0;\nconst float Bloom_Size = 3.0;\n"
      "const float Drape_Width = 4.5;\nconst float Drape_Height = 1.5;\n";
  const std::vector<uint8_t> bounded = Render(StyleProbe(parameters, style, "stylePetalDrape"));
  const std::vector<uint8_t> reference = Render(StyleProbe(parameters, unbounded, "stylePetalDrape"));
  ASSERT_EQ(bounded.size(), reference.size());
  int blossoms = 0, differing = 0;
  for (size_t i = 0; i < bounded.size(); i += 4) {
    blossoms += reference[i] > 150;
    differing += bounded[i] != reference[i] || bounded[i + 1] != reference[i + 1] || bounded[i + 2] != reference[i + 2];
  }
  EXPECT_GT(blossoms, 2000);
  EXPECT_EQ(differing, 0);
}

std::array<float, 3> Hash32(float x, float y) {
  auto fract = [](float v) { return v - std::floor(v); };
  float q[3] = {fract(x * 0.1031f), fract(y * 0.1030f), fract(x * 0.0973f)};
  const float d = q[0] * (q[1] + 33.33f) + q[1] * (q[0] + 33.33f) + q[2] * (q[2] + 33.33f);
  for (float& v : q) v += d;
  return {fract((q[0] + q[1]) * q[2]), fract((q[0] + q[2]) * q[1]), fract((q[1] + q[2]) * q[0])};
}

struct Box {
  int left = 1 << 30, bottom = 1 << 30, right = -1, top = -1;
  bool Empty() const { return right < 0; }
};

// Each quad drawn alone: the pale tag's box, less its 0.2-cell margin, starts at the quad's corner
// (the corner qh in the quad's frame, taken back into the picture), and its margin holds no ink.
TEST_F(StyleGeometryTest, MeasureTagsStartAtTheirQuadsCornerAndReadAsTheirValue) {
  const std::string style = ReadSource("face/shaders/style_measure.glsl");
  const std::string parameters =
      "const float Line_Width = 1.0;\nconst float Label_Size = 1.5;\nconst float Clone_Rate = 0.0;\n";
  const float aspect = float(kWidth) / kHeight, px = 1.0f / kHeight, th = 9.0f * px * 1.5f;
  const float fcx = (kLoX + kHiX) / 2 * aspect, fcy = (kLoY + kHiY) / 2;
  const float fhx = (kHiX - kLoX) / 2 * aspect, fhy = (kHiY - kLoY) / 2;
  const float ed = (kEye2X - kEye1X) * aspect;
  for (int k = 0; k < 7; ++k) {
    SCOPED_TRACE(testing::Message() << "quad " << k);
    const std::string alone =
        Replaced(style, "for (int k = 0; k < 7; ++k)",
                 "for (int k = " + std::to_string(k) + "; k < " + std::to_string(k + 1) + "; ++k)");
    const std::vector<uint8_t> picture = Render(StyleProbe(parameters, alone, "styleMeasure"));
    const auto h = Hash32(float(k), 0.0f);
    const float qcx = fcx + (h[0] - 0.5f) * fhx * 3.4f, qcy = fcy + (h[1] - 0.5f) * fhy * 3.0f;
    const float qhx = ed * (0.45f + 0.35f * h[2]), qhy = ed * (0.3f + 0.2f * h[0]);
    const float a = (h[2] - 0.5f) * 1.2f;
    // The frame goes into the quad by a turn of a, so the corner comes out by a turn of -a.
    const float cornerX = qcx + std::cos(a) * qhx + std::sin(a) * qhy;
    const float cornerY = qcy - std::sin(a) * qhx + std::cos(a) * qhy;
    Box pale;
    int marginInk = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const uint8_t* p = &picture[(size_t(y) * kWidth + x) * 4];
        const float tx = ((x + 0.5f) * px - cornerX) / (0.75f * th), ty = ((y + 0.5f) * px - cornerY) / th;
        const bool inMargin = ty > -0.15f && ty < 1.15f && ((tx > -0.15f && tx < -0.05f) || (tx > 4.05f && tx < 4.15f));
        if (inMargin && p[0] < 100) ++marginInk;
        if (p[0] < 200 || p[1] < 220 || p[2] < 200) continue;
        pale.left = std::min(pale.left, x);
        pale.right = std::max(pale.right, x);
        pale.bottom = std::min(pale.bottom, y);
        pale.top = std::max(pale.top, y);
      }
    }
    ASSERT_FALSE(pale.Empty());
    if (pale.left == 0 || pale.bottom == 0 || pale.right == kWidth - 1 || pale.top == kHeight - 1)
      continue;  // cut by the frame
    EXPECT_NEAR((pale.left + 0.5f) * px + 0.2f * 0.75f * th, cornerX, 1.0f * px);
    EXPECT_NEAR((pale.bottom + 0.5f) * px + 0.2f * th, cornerY, 1.0f * px);
    EXPECT_EQ(marginInk, 0);
  }
}

}  // namespace
