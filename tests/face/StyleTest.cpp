// The face shader through the real plug-in: style dispatch, palettes, base colour rules,
// premultiplied output at extreme settings, and the built-in digit font.
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Embedded.h"
#include "GLTest.h"
#include "Pixels.h"
#include "Probe.h"

ZOL_EMBEDDED(zol_glsl_face);

namespace {

using Settings = std::vector<std::pair<std::string, float>>;

constexpr int kWidth = 96;
constexpr int kHeight = 72;

// A picture without a human face, so the detector leaves the face list empty.
zolfx::Image FacelessInput() {
  return zolfx::Resize(zoltest::LoadSample("coffee.jpg"), kWidth, kHeight);
}

class FaceStyleTest : public zoltest::GLTest {
 protected:
  void SetUp() override {
    session = StartSession(kWidth, kHeight);
    input = FacelessInput();
    session->SetInput(input);
  }

  // One frame with the defaults of these tests (no grain, so frames compare exactly) and `settings` on top.
  zolfx::Image Render(const Settings& settings) {
    const Settings base = {{"Grain", 0.0f}, {"Style", 0.0f},      {"Palette", 0.0f},
                           {"Tint", 1.0f},  {"Face_Pop", 1.0f},   {"Scanlines", 0.4f},
                           {"Scan", 0.6f},  {"Background", 0.0f}, {"Render_Scale", 1.0f}};
    for (const auto& [name, value] : base) Set(*session, name, value);
    for (const auto& [name, value] : settings) Set(*session, name, value);
    EXPECT_TRUE(session->RenderFrame(frameTime += 1.0 / 30.0));
    return session->ReadOutput();
  }

  std::unique_ptr<zolfx::RenderSession> session;
  zolfx::Image input;
  double frameTime = 0.0;
};

float MeanAlpha(const zolfx::Image& img) {
  double sum = 0.0;
  for (size_t i = 3; i < img.rgba.size(); i += 4) sum += img.rgba[i];
  return static_cast<float>(sum / (img.rgba.size() / 4));
}

TEST_F(FaceStyleTest, StyleValuesRoundToTheirBranch) {
  const zolfx::Image surveillance = Render({{"Style", 0.0f}});
  ASSERT_GT(zoltest::MaxChannelDifference(surveillance, input), 40) << "Surveillance recolours the frame";

  enum class Expect { Source, Surveillance, Crowd, Transparent };
  struct Case {
    float style;
    Expect expect;
  };
  for (const Case& c : {Case{9.4f, Expect::Source}, Case{9.6f, Expect::Transparent}, Case{0.4f, Expect::Surveillance},
                        Case{1.4f, Expect::Crowd}}) {
    SCOPED_TRACE(c.style);
    const zolfx::Image out = Render({{"Style", c.style}});
    switch (c.expect) {
      case Expect::Source:  // Petal Drape without faces
        EXPECT_LE(zoltest::MaxChannelDifference(out, input), 1);
        break;
      case Expect::Surveillance:
        EXPECT_LE(zoltest::MaxChannelDifference(out, surveillance), 1);
        break;
      case Expect::Crowd:  // grey rather than the palette's duotone
        EXPECT_GT(zoltest::MaxChannelDifference(out, surveillance), 40);
        break;
      case Expect::Transparent:  // Face Card, Background 0, no faces
        EXPECT_EQ(MeanAlpha(out), 0.0f);
        break;
    }
  }
}

TEST_F(FaceStyleTest, NeutralSurveillanceWithoutFacesReturnsTheSource) {
  for (float style : {0.0f, 1.0f}) {
    SCOPED_TRACE(style);
    const zolfx::Image out =
        Render({{"Style", style}, {"Tint", 0.0f}, {"Face_Pop", 0.0f}, {"Scanlines", 0.0f}, {"Scan", 0.0f}});
    EXPECT_LE(zoltest::MaxChannelDifference(out, input), 1);
  }
}

TEST_F(FaceStyleTest, ScanlinesDarkenEveryOtherOutputRow) {
  const zolfx::Image out = Render({{"Tint", 0.0f}, {"Scanlines", 1.0f}});
  int darkRows = 0;
  for (int y = 0; y < kHeight; ++y) {
    const int changed = zoltest::CountChangedPixels(out, input, 0, y, kWidth, y + 1, 2);
    const bool dark = changed > kWidth / 2;
    const int rowFromBottom = kHeight - 1 - y;
    EXPECT_EQ(dark, rowFromBottom % 2 == 1) << "row " << rowFromBottom;
    darkRows += dark;
  }
  EXPECT_EQ(darkRows, kHeight / 2);
  // The darkening is a quarter: a bright input pixel on a dark row keeps three quarters.
  const uint8_t* in = input.Pixel(kWidth / 2, kHeight - 2);
  const uint8_t* px = out.Pixel(kWidth / 2, kHeight - 2);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(px[c], in[c] * 0.75, 2.0);
}

TEST_F(FaceStyleTest, FaceCardBackgroundKeepsTheFrameOutsideCards) {
  EXPECT_EQ(MeanAlpha(Render({{"Style", 10.0f}, {"Background", 0.0f}})), 0.0f);
  EXPECT_NEAR(MeanAlpha(Render({{"Style", 10.0f}, {"Background", 0.5f}})), 127.5f, 1.0f);
  EXPECT_LE(zoltest::MaxChannelDifference(Render({{"Style", 10.0f}, {"Background", 1.0f}}), input), 1);
}

// Every style at both ends of every range keeps rgb <= alpha; an opaque input stays opaque
// (a NaN would come out as transparent black through the final guard).
TEST_F(FaceStyleTest, EveryStyleGivesValidPremultipliedOutputAtExtremeSettings) {
  const Settings low = {{"Tint", 0.0f},         {"Face_Pop", 0.0f},   {"Line_Width", 0.5f},  {"Label_Size", 0.5f},
                        {"Box_Pad", 0.0f},      {"Scan", 0.0f},       {"Scanlines", 0.0f},   {"Grain", 0.0f},
                        {"Clones", 0.0f},       {"Clone_Rate", 0.0f}, {"Band_Length", 0.0f}, {"Jaw", 0.0f},
                        {"Zoom", 0.0f},         {"Offset", 0.0f},     {"Slices", 0.0f},      {"Drape_Width", 0.6f},
                        {"Drape_Height", 0.2f}, {"Bloom_Size", 0.3f}, {"Density", 0.0f},     {"Card_Size", 0.4f},
                        {"Card_Aspect", 0.4f},  {"Card_Tilt", 0.0f},  {"Card_Zoom", 0.5f},   {"Text_Noise", 0.0f}};
  const Settings high = {{"Tint", 1.0f},         {"Face_Pop", 1.0f},    {"Line_Width", 8.0f},  {"Label_Size", 3.0f},
                         {"Box_Pad", 1.0f},      {"Scan", 1.0f},        {"Scanlines", 1.0f},   {"Grain", 1.0f},
                         {"Clones", 40.0f},      {"Clone_Rate", 10.0f}, {"Band_Length", 1.5f}, {"Jaw", 1.0f},
                         {"Zoom", 2.0f},         {"Offset", 3.0f},      {"Slices", 1.0f},      {"Drape_Width", 4.5f},
                         {"Drape_Height", 1.5f}, {"Bloom_Size", 3.0f},  {"Density", 1.0f},     {"Card_Size", 3.0f},
                         {"Card_Aspect", 1.6f},  {"Card_Tilt", 1.0f},   {"Card_Zoom", 3.0f},   {"Text_Noise", 1.0f}};
  for (const Settings* extreme : {&low, &high}) {
    for (int style = 0; style <= 10; ++style) {
      SCOPED_TRACE(testing::Message() << "style " << style << (extreme == &low ? " low" : " high"));
      Settings settings = *extreme;
      settings.emplace_back("Style", static_cast<float>(style));
      settings.emplace_back("Background", 1.0f);
      Render(settings);
      const std::vector<uint8_t> px = session->ReadHostPixels();
      int invalid = 0, transparent = 0;
      for (size_t i = 0; i < px.size(); i += 4) {
        invalid += px[i] > px[i + 3] || px[i + 1] > px[i + 3] || px[i + 2] > px[i + 3];
        transparent += px[i + 3] != 255;
      }
      EXPECT_EQ(invalid, 0);
      EXPECT_EQ(transparent, 0);
    }
  }
}

// The face shader in the probe plug-in, with its parameters fixed at compile time, so that values
// the host would reject (an option index past its labels) reach the shader. `Amount`, a probe
// parameter, drives the one value under test. The face list is empty.
class FaceShaderProbeTest : public zoltest::GLTest {
 protected:
  void TearDown() override { unsetenv("ZOL_PROBE_SHADER"); }

  void Start(const std::string& varied, const std::string& expression) {
    std::string text;
    for (const auto& [name, value] :
         Settings{{"Style", 0.0f},       {"Palette", 0.0f},       {"Tint", 1.0f},       {"Face_Pop", 1.0f},
                  {"Line_Width", 2.0f},  {"Label_Size", 1.0f},    {"Box_Pad", 0.25f},   {"Scan", 0.6f},
                  {"Scanlines", 0.0f},   {"Grain", 0.0f},         {"Clones", 34.0f},    {"Clone_Rate", 1.5f},
                  {"Band_Length", 0.3f}, {"Text_Zoom", 0.3f},     {"Text_Sway", 0.3f},  {"Text_Noise", 0.2f},
                  {"Jaw", 1.0f},         {"Zoom", 0.7f},          {"Offset", 1.0f},     {"Slices", 0.0f},
                  {"Drape_Width", 3.2f}, {"Drape_Height", 0.75f}, {"Bloom_Size", 1.0f}, {"Density", 1.0f},
                  {"Card_Size", 1.0f},   {"Card_Aspect", 0.72f},  {"Card_Tilt", 0.2f},  {"Card_Zoom", 1.0f},
                  {"Background", 0.0f}})
      text += "#define " + name + " (" + (name == varied ? expression : std::to_string(value)) + ")\n";
    text += "#define Labels true\n";
    text += std::string(ZOL_TEXT(zol_glsl_face));
    zoltest::SetProbeShader(text);
    session = std::make_unique<zolfx::RenderSession>(zoltest::ProbePlugin(), kWidth, kHeight);
    std::string error;
    ASSERT_TRUE(session->Start(error)) << error;
    Set(*session, "Render_Scale", std::string("Full"));
    input = FacelessInput();
    session->SetInput(input);
  }

  zolfx::Image Render(float amount) {
    Set(*session, "Amount", amount);
    EXPECT_TRUE(session->RenderFrame(frameTime += 1.0 / 30.0));
    return session->ReadOutput();
  }

  std::unique_ptr<zolfx::RenderSession> session;
  zolfx::Image input;
  double frameTime = 0.0;
};

TEST_F(FaceShaderProbeTest, PaletteIndexIsClampedToMono) {
  Start("Palette", "Amount * 10.0");
  const zolfx::Image mono = Render(0.3f);
  EXPECT_LE(zoltest::MaxChannelDifference(Render(0.5f), mono), 1);   // 5
  EXPECT_LE(zoltest::MaxChannelDifference(Render(0.34f), mono), 1);  // 3.4 rounds to 3
  EXPECT_GT(zoltest::MaxChannelDifference(Render(0.0f), mono), 20);  // Surveillance Red
  EXPECT_GT(zoltest::MaxChannelDifference(Render(0.2f), mono), 40);  // Cyan HUD
  const zolfx::Image red = Render(0.0f);
  EXPECT_LE(zoltest::MaxChannelDifference(Render(-0.04f), red), 1);  // -0.4 rounds to 0
}

TEST_F(FaceShaderProbeTest, UnclaimedStyleValuesTakeTheSurveillancePath) {
  Start("Style", "Amount * 100.0");
  const zolfx::Image surveillance = Render(0.0f);
  ASSERT_GT(zoltest::MaxChannelDifference(surveillance, input), 40);
  for (float amount : {0.11f, 0.12f, 0.5f, 0.104f}) {  // 11, 12, 50, 10.4
    SCOPED_TRACE(amount * 100.0f);
    const zolfx::Image out = Render(amount);
    if (amount == 0.104f) {
      EXPECT_EQ(MeanAlpha(out), 0.0f);  // rounds to Face Card
    } else {
      EXPECT_LE(zoltest::MaxChannelDifference(out, surveillance), 1);
    }
  }
}

// The built-in digits: each glyph drawn over an 18-cell strip (0-F, then 20 and -1, which clamp
// to F and 0) is read back cell by cell and compared with the shapes below.
class DigitFontTest : public zoltest::GLTest {
 protected:
  void TearDown() override { unsetenv("ZOL_PROBE_SHADER"); }
};

const char* const kDigitShapes[16][5] = {
    {".###.", "#..##", "#.#.#", "##..#", ".###."}, {"..#..", ".##..", "..#..", "..#..", ".###."},
    {"####.", "....#", ".###.", "#....", "#####"}, {"####.", "....#", "..##.", "....#", "####."},
    {"#..#.", "#..#.", "#####", "...#.", "...#."}, {"#####", "#....", "####.", "....#", "####."},
    {".###.", "#....", "####.", "#...#", ".###."}, {"#####", "....#", "...#.", "..#..", "..#.."},
    {".###.", "#...#", ".###.", "#...#", ".###."}, {".###.", "#...#", ".####", "....#", ".###."},
    {".###.", "#...#", "#####", "#...#", "#...#"}, {"####.", "#...#", "####.", "#...#", "####."},
    {".####", "#....", "#....", "#....", ".####"}, {"####.", "#...#", "#...#", "#...#", "####."},
    {"#####", "#....", "####.", "#....", "#####"}, {"#####", "#....", "####.", "#....", "#...."}};

std::string ReadSource(const std::string& relative) {
  std::ifstream in(zoltest::SourcePath(relative));
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(DigitFontTest, GlyphsMatchTheirShapesWithBlankSpacing) {
  constexpr int kCells = 18, kScale = 3;
  // The face shader's tables and helpers; the probe has no Clone_Rate parameter of its own.
  zoltest::SetProbeShader("uniform float Clone_Rate;\n" + ReadSource("face/shaders/face_common.glsl") +
                          "void main() {\n"
                          "  vec2 uv = i_uv / maxUV;\n"
                          "  float cell = uv.x * 18.0;\n"
                          "  int k = int(floor(cell));\n"
                          "  int g = k < 16 ? k : (k == 16 ? 20 : -1);\n"
                          "  fragColor = vec4(vec3(glyph(vec2(fract(cell), uv.y), g)), 1.0);\n"
                          "}\n");
  const int w = kCells * 6 * kScale, h = 7 * kScale;
  zolfx::RenderSession s(zoltest::ProbePlugin(), w, h);
  std::string error;
  ASSERT_TRUE(s.Start(error)) << error;
  s.SetInput(zoltest::SolidImage(w, h, 0, 0, 0));
  ASSERT_TRUE(s.RenderFrame(0.0));
  const std::vector<uint8_t> px = s.ReadHostPixels();  // bottom row first

  for (int k = 0; k < kCells; ++k) {
    const int digit = k < 16 ? k : (k == 16 ? 15 : 0);
    for (int row = 0; row < 7; ++row)
      for (int col = 0; col < 6; ++col) {
        const bool inkArea = col < 5 && row >= 1 && row <= 5;
        const bool expected = inkArea && kDigitShapes[digit][5 - row][col] == '#';
        const int x = (k * 6 + col) * kScale + kScale / 2, y = row * kScale + kScale / 2;
        const bool ink = px[(static_cast<size_t>(y) * w + x) * 4] > 127;
        EXPECT_EQ(ink, expected) << "cell " << k << " column " << col << " row " << row;
      }
  }
}

}  // namespace
