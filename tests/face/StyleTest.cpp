// The face shader through the real plug-in, with faces scripted into the detector: style
// dispatch, palettes, base colour rules, what each style leaves alone, premultiplied output at
// extreme settings, and the built-in digit font.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "DetectionCapture.h"
#include "Embedded.h"
#include "ExtremeSettings.h"
#include "Face.h"
#include "GLTest.h"
#include "Pixels.h"
#include "Probe.h"
#include "ScriptedDetector.h"

ZOL_EMBEDDED(zol_glsl_face);

namespace {

using Settings = std::vector<std::pair<std::string, float>>;

constexpr int kWidth = 96;
constexpr int kHeight = 72;

// A picture without a human face.
zolfx::Image FacelessInput() {
  return zolfx::Resize(zoltest::LoadSample("coffee.jpg"), kWidth, kHeight);
}

// A face for the scripted detector, in fractions of the picture, y down as the detector reports.
struct ScriptedFace {
  float x0, y0, x1, y1;
  float eye1x, eye1y, eye2x, eye2y;
  float noseX, noseY, mouthY;
};

// Upright, in the middle of the frame, clear of the bottom rows.
constexpr ScriptedFace kUpright{0.38f, 0.35f, 0.62f, 0.62f, 0.445f, 0.45f, 0.555f, 0.45f, 0.5f, 0.51f, 0.56f};
// The same face with its head rolled by about 0.35 radians.
constexpr ScriptedFace kRolled{0.38f, 0.35f, 0.62f, 0.62f, 0.445f, 0.47f, 0.555f, 0.43f, 0.5f, 0.52f, 0.57f};

// Frame coordinates (x right, y up, 0..1) of output pixel (x, y), y counted from the top row.
struct FramePoint {
  float x, y;
};
using Region = std::function<bool(FramePoint)>;

// Pixels of `region` where a and b differ by more than `tolerance` in any channel.
int CountDiffering(const zolfx::Image& a, const zolfx::Image& b, const Region& region, int tolerance = 2) {
  int count = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      if (!region({(x + 0.5f) / a.width, 1.0f - (y + 0.5f) / a.height})) continue;
      for (int c = 0; c < 4; ++c)
        if (std::abs(int(a.Pixel(x, y)[c]) - int(b.Pixel(x, y)[c])) > tolerance) {
          ++count;
          break;
        }
    }
  return count;
}

int CountPixels(const zolfx::Image& img, const Region& region, const std::function<bool(const uint8_t*)>& test) {
  int count = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      if (region({(x + 0.5f) / img.width, 1.0f - (y + 0.5f) / img.height}) && test(img.Pixel(x, y))) ++count;
  return count;
}

class FaceStyleTest : public zoltest::GLTest {
 protected:
  static constexpr int kSize = 192;  // square, so P units equal frame units

  void SetUp() override {
    facetest::ScriptedDetector::Instance().Reset(facetest::DetectorScript{});
    Face::UseDetector(&facetest::ScriptedDetector::Detect);
  }
  void TearDown() override {
    facetest::ScriptedDetector::Instance().Release();
    Face::UseDetector(nullptr);
    session.reset();
  }

  void StartWithoutFaces() {
    session = StartSession(kWidth, kHeight);
    input = FacelessInput();
    session->SetInput(input);
  }

  // Starts a square session and renders until the scripted face is tracked at full strength.
  void StartWithFace(const ScriptedFace& f) {
    session = StartSession(kSize, kSize);
    input = zolfx::Resize(zoltest::LoadSample("astronaut.jpg"), kSize, kSize);
    session->SetInput(input);
    int w = 0, h = 0;
    DetectionCapture::CaptureSize(kSize, kSize, 0, w, h);
    auto px = [&](float v, int size) { return static_cast<int>(std::lround(v * size)); };
    const float mouthHalf = 0.45f * (f.eye2x - f.eye1x);
    facetest::ScriptedDetector::Instance().SetRecords({facetest::Record(
        95, {px(f.x0, w), px(f.y0, h), px(f.x1 - f.x0, w), px(f.y1 - f.y0, h)},
        {px(f.eye1x, w), px(f.eye1y, h), px(f.eye2x, w), px(f.eye2y, h), px(f.noseX, w), px(f.noseY, h),
         px(f.noseX - mouthHalf, w), px(f.mouthY, h), px(f.noseX + mouthHalf, w), px(f.mouthY, h)})});
    for (const auto& [name, value] : Settings{{"Detection", 0.0f}, {"Strict_Faces", 0.0f}, {"Smooth", 0.0f}})
      Set(*session, name, value);
    for (int i = 0; i < 400 && !(Tracked() && Track().alpha > 0.999f); ++i) {
      ASSERT_TRUE(session->RenderFrame(frameTime += 1.0 / 60.0));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(Tracked());
    ASSERT_GT(Track().alpha, 0.999f);
  }

  const Face& Effect() const { return *static_cast<Face*>(static_cast<CFFGLPlugin*>(session->Instance())); }
  bool Tracked() const { return Effect().Tracks().size() == 1; }
  const TrackedFace& Track() const { return Effect().Tracks()[0]; }

  // The tracked box without padding, and the box the shader receives with Box_Pad b.
  bool InBox(FramePoint p, float pad = 0.0f, float grow = 0.0f) const {
    const auto& b = Track().box;
    const float gx = (b[2] - b[0]) * pad * 0.5f + grow, gy = (b[3] - b[1]) * pad * 0.5f + grow;
    return p.x >= b[0] - gx && p.x <= b[2] + gx && p.y >= b[1] - gy && p.y <= b[3] + gy;
  }

  // One frame with the defaults of these tests (no grain, so frames compare exactly) and `settings` on top.
  zolfx::Image Render(const Settings& settings) {
    const Settings base = {{"Grain", 0.0f}, {"Style", 0.0f},      {"Palette", 0.0f},
                           {"Tint", 1.0f},  {"Face_Pop", 1.0f},   {"Scanlines", 0.4f},
                           {"Scan", 0.6f},  {"Background", 0.0f}, {"Render_Scale", 1.0f}};
    for (const auto& [name, value] : base) Set(*session, name, value);
    for (const auto& [name, value] : settings) Set(*session, name, value);
    EXPECT_TRUE(session->RenderFrame(frameTime += 1.0 / 60.0));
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
  StartWithoutFaces();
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
  StartWithoutFaces();
  for (float style : {0.0f, 1.0f}) {
    SCOPED_TRACE(style);
    const zolfx::Image out =
        Render({{"Style", style}, {"Tint", 0.0f}, {"Face_Pop", 0.0f}, {"Scanlines", 0.0f}, {"Scan", 0.0f}});
    EXPECT_LE(zoltest::MaxChannelDifference(out, input), 1);
  }
}

TEST_F(FaceStyleTest, ScanlinesDarkenEveryOtherOutputRow) {
  StartWithoutFaces();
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
  StartWithoutFaces();
  EXPECT_EQ(MeanAlpha(Render({{"Style", 10.0f}, {"Background", 0.0f}})), 0.0f);
  EXPECT_NEAR(MeanAlpha(Render({{"Style", 10.0f}, {"Background", 0.5f}})), 127.5f, 1.0f);
  EXPECT_LE(zoltest::MaxChannelDifference(Render({{"Style", 10.0f}, {"Background", 1.0f}}), input), 1);
}

// Every style, with a face, at both ends of every range keeps rgb <= alpha; an opaque input stays
// opaque (a NaN would come out as transparent black through the final guard).
TEST_F(FaceStyleTest, EveryStyleGivesValidPremultipliedOutputAtExtremeSettings) {
  StartWithFace(kRolled);
  const Settings& low = facetest::LowExtremes();
  const Settings& high = facetest::HighExtremes();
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

// With Tint, Scanlines and Grain at 0 every style draws something on or around the face, and the bottom
// rows, far from it, keep the style's base colour: the source, or grey for Eye Clone.
TEST_F(FaceStyleTest, EveryStyleDrawsOnTheFaceAndKeepsItsBaseAwayFromIt) {
  StartWithFace(kUpright);
  enum class Base { Source, Grey };
  struct Case {
    int style;
    Base far;
  };
  const Case cases[] = {{0, Base::Source}, {1, Base::Source}, {2, Base::Grey},   {3, Base::Source},
                        {4, Base::Source}, {5, Base::Source}, {6, Base::Source}, {7, Base::Source},
                        {8, Base::Source}, {9, Base::Source}, {10, Base::Source}};
  const Region bottomRows = [](FramePoint p) { return p.y < 0.12f; };
  const Region face = [this](FramePoint p) { return InBox(p, 1.0f); };  // the box and half its size around it
  const int facePixels = CountPixels(input, face, [](const uint8_t*) { return true; });
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style);
    const zolfx::Image out = Render(
        {{"Style", float(c.style)}, {"Tint", 0.0f}, {"Scanlines", 0.0f}, {"Clones", 0.0f}, {"Background", 1.0f}});
    EXPECT_GT(CountDiffering(out, input, face), facePixels / 50);
    if (c.far == Base::Source) {
      EXPECT_EQ(CountDiffering(out, input, bottomRows), 0);
    } else {
      const int coloured = CountPixels(out, bottomRows, [](const uint8_t* px) {
        return std::abs(px[0] - px[1]) > 1 || std::abs(px[1] - px[2]) > 1;
      });
      EXPECT_EQ(coloured, 0);
      EXPECT_GT(CountDiffering(out, input, bottomRows), 0);
    }
  }
}

TEST_F(FaceStyleTest, SurveillanceLabelBarFollowsTheLabelsSwitch) {
  StartWithFace(kUpright);
  // Above the padded box and its corner brackets, over the left half where the bar always is.
  const Region aboveBox = [this](FramePoint p) {
    const auto& b = Track().box;
    const float top = b[3] + (b[3] - b[1]) * 0.125f;
    return p.y > top + 0.045f && p.y < top + 0.1f && p.x > b[0] && p.x < (b[0] + b[2]) * 0.5f;
  };
  const Settings quiet = {{"Tint", 0.0f}, {"Scanlines", 0.0f}, {"Scan", 0.0f}};
  Settings off = quiet, on = quiet;
  off.emplace_back("Labels", 0.0f);
  on.emplace_back("Labels", 1.0f);
  EXPECT_EQ(CountDiffering(Render(off), input, aboveBox), 0);
  EXPECT_GT(CountDiffering(Render(on), input, aboveBox), 20);
}

TEST_F(FaceStyleTest, EyeCloneWithoutClonesDrawsOnlyTheEyeBoxes) {
  StartWithFace(kUpright);
  const Region awayFromEyes = [this](FramePoint p) {
    const auto& e = Track().eyes;
    const float ed = std::hypot(e[2] - e[0], e[3] - e[1]);
    const float rx = 0.42f * ed + 0.03f, ry = 0.26f * ed + 0.03f;  // crop half size plus lines
    auto near = [&](float x, float y) { return std::abs(p.x - x) < rx && std::abs(p.y - y) < ry; };
    return !near(e[0], e[1]) && !near(e[2], e[3]);
  };
  const Region all = [](FramePoint) { return true; };
  auto coloured = [](const uint8_t* px) { return std::abs(px[0] - px[1]) > 1 || std::abs(px[1] - px[2]) > 1; };
  const zolfx::Image none = Render({{"Style", 2.0f}, {"Clones", 0.0f}});
  EXPECT_EQ(CountPixels(none, awayFromEyes, coloured), 0);  // grey base only
  EXPECT_GT(CountPixels(none, all, coloured), 20);          // the two green eye boxes
  const zolfx::Image many = Render({{"Style", 2.0f}, {"Clones", 40.0f}});
  EXPECT_GT(CountPixels(many, awayFromEyes, coloured), 200);  // tinted clones and their boxes
}

TEST_F(FaceStyleTest, CircuitLeavesEyesAndMouthFree) {
  StartWithFace(kUpright);
  const zolfx::Image out = Render({{"Style", 3.0f}});
  const float margin = 1.5f / kSize;
  const Region eyes = [this, margin](FramePoint p) {
    const auto& e = Track().eyes;
    const float r = 0.28f * std::hypot(e[2] - e[0], e[3] - e[1]) - margin;
    return std::hypot(p.x - e[0], p.y - e[1]) < r || std::hypot(p.x - e[2], p.y - e[3]) < r;
  };
  // The mouth zone in the face's own units: below -0.55 and within 0.38 of the centre line.
  auto faceUnits = [this](FramePoint p) {
    const auto& b = Track().box;
    const auto& e = Track().eyes;
    const float hx = (b[2] - b[0]) * 0.625f, hy = (b[3] - b[1]) * 0.625f;  // half the padded box
    return FramePoint{(p.x - (e[0] + e[2]) * 0.5f) / hx, (p.y - (b[1] + b[3]) * 0.5f) / hy};
  };
  const Region mouth = [&](FramePoint p) {
    const FramePoint f = faceUnits(p);
    return f.y < -0.57f && std::abs(f.x) < 0.36f && std::hypot(f.x * 1.05f, f.y * 0.85f) < 0.98f;
  };
  const Region restOfOval = [&](FramePoint p) {
    const FramePoint f = faceUnits(p);
    return std::hypot(f.x * 1.05f, f.y * 0.85f) < 0.95f && !eyes(p) && !mouth(p);
  };
  EXPECT_GT(CountPixels(input, eyes, [](const uint8_t*) { return true; }), 20);
  EXPECT_GT(CountPixels(input, mouth, [](const uint8_t*) { return true; }), 20);
  EXPECT_EQ(CountDiffering(out, input, eyes), 0);
  EXPECT_EQ(CountDiffering(out, input, mouth), 0);
  EXPECT_GT(CountDiffering(out, input, restOfOval), 200);
}

TEST_F(FaceStyleTest, PetalDrapeDensityZeroDrawsNoBlossoms) {
  StartWithFace(kUpright);
  const Region all = [](FramePoint) { return true; };
  EXPECT_EQ(CountDiffering(Render({{"Style", 9.0f}, {"Density", 0.0f}}), input, all), 0);
  EXPECT_GT(CountDiffering(Render({{"Style", 9.0f}, {"Density", 1.0f}}), input, all), 200);
}

// Card rectangle of the tracked face, upright, as the layout places it for one face.
struct CardRect {
  float cx, cy, hw, hh;
};

TEST_F(FaceStyleTest, FaceCardIsOpaqueInsideAndTransparentOutsideWithoutBackground) {
  StartWithFace(kUpright);
  const zolfx::Image out = Render({{"Style", 10.0f}, {"Background", 0.0f}, {"Card_Tilt", 0.0f}});
  const auto& b = Track().box;
  const float cw = std::max(b[2] - b[0], 0.8f * (b[3] - b[1])) * 2.15f;  // Card_Size 1
  const float ch = cw / 0.72f;                                           // Card_Aspect 0.72
  const CardRect card{(b[0] + b[2]) * 0.5f, (b[1] + b[3]) * 0.5f + 0.11f * ch, cw * 0.5f, ch * 0.5f};
  const float edge = 4.0f / kSize;  // the frame line and antialiasing straddle the edge
  const Region inside = [&](FramePoint p) {
    return std::abs(p.x - card.cx) < card.hw - edge && std::abs(p.y - card.cy) < card.hh - edge;
  };
  const Region outside = [&](FramePoint p) {
    return std::abs(p.x - card.cx) > card.hw + edge || std::abs(p.y - card.cy) > card.hh + edge;
  };
  EXPECT_EQ(CountPixels(out, inside, [](const uint8_t* px) { return px[3] != 255; }), 0);
  EXPECT_EQ(CountPixels(out, outside, [](const uint8_t* px) { return px[3] != 0; }), 0);
  EXPECT_GT(CountPixels(out, outside, [](const uint8_t*) { return true; }), 1000);
}

// The columns where each row's opaque run starts, over the card's middle rows.
std::vector<int> RowStarts(const zolfx::Image& img) {
  std::vector<int> starts;
  for (int y = 0; y < img.height; ++y) {
    int first = -1;
    for (int x = 0; x < img.width && first < 0; ++x)
      if (img.Pixel(x, y)[3] > 127) first = x;
    if (first >= 0) starts.push_back(first);
  }
  const size_t trim = starts.size() / 5;
  return std::vector<int>(starts.begin() + trim, starts.end() - trim);
}

TEST_F(FaceStyleTest, CardTiltDecidesWhetherCardsFollowTheHeadRoll) {
  StartWithFace(kRolled);
  const std::vector<int> upright = RowStarts(Render({{"Style", 10.0f}, {"Card_Tilt", 0.0f}}));
  ASSERT_GT(upright.size(), 20u);
  const auto [lo, hi] = std::minmax_element(upright.begin(), upright.end());
  EXPECT_LE(*hi - *lo, 1);
  const std::vector<int> tilted = RowStarts(Render({{"Style", 10.0f}, {"Card_Tilt", 1.0f}}));
  ASSERT_GT(tilted.size(), 20u);
  const auto [tlo, thi] = std::minmax_element(tilted.begin(), tilted.end());
  EXPECT_GT(*thi - *tlo, 15);
}

// The face shader in the probe plug-in, with its parameters fixed at compile time, so that values
// the host would reject (an option index past its labels) reach the shader. `Amount`, a probe
// parameter, drives the one value under test. The face list is empty.
class FaceShaderProbeTest : public zoltest::GLTest {
 protected:
  void TearDown() override {
    unsetenv("ZOL_PROBE_SHADER");
    unsetenv("ZOL_PROBE_PRE");
  }

  // `edit` may change the face shader text before it goes to the probe.
  void Start(const std::string& varied, const std::string& expression,
             const std::function<std::string(std::string)>& edit = {}) {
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
    const std::string face(ZOL_TEXT(zol_glsl_face));
    text += edit ? edit(face) : face;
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

// Eye Clone visits only the clones the pre pass sorted into a pixel's grid cell. Three constant
// faces with 40 large, labelled clones each, on the effect's own pre target, drawn once through
// the grid alone (no fallback to every clone) and once visiting every clone: the pictures are the
// same, and the clones are there.
TEST_F(FaceShaderProbeTest, EyeCloneGridGivesTheSamePictureAsVisitingEveryClone) {
  auto faces = [](bool grid) {
    return [grid](std::string text) {
      const std::pair<std::string, std::string> constants[] = {
          {"uniform vec4 faceInfo[MAXF];",
           "const vec4 faceInfo[MAXF] = vec4[MAXF](vec4(1.0, 1.0, 0.9, 2.0), vec4(1.0, 2.0, 0.9, 2.0), "
           "vec4(0.6, 3.0, 0.9, 2.0), vec4(0.0), vec4(0.0), vec4(0.0), vec4(0.0), vec4(0.0), vec4(0.0), vec4(0.0), "
           "vec4(0.0), vec4(0.0), vec4(0.0), vec4(0.0), vec4(0.0), vec4(0.0), vec4(0.0), vec4(0.0), vec4(0.0), "
           "vec4(0.0), vec4(0.0), vec4(0.0), vec4(0.0), vec4(0.0));"},
          {"uniform vec4 faceEyes[MAXF];",
           "const vec4 faceEyes[MAXF] = vec4[MAXF](vec4(0.2, 0.6, 0.3, 0.6), vec4(0.6, 0.7, 0.66, 0.72), "
           "vec4(0.45, 0.3, 0.55, 0.28), vec4(0.0), vec4(0.0), vec4(0.0), vec4(0.0), vec4(0.0), vec4(0.0), "
           "vec4(0.0), vec4(0.0), vec4(0.0), vec4(0.0), vec4(0.0), vec4(0.0), vec4(0.0), vec4(0.0), vec4(0.0), "
           "vec4(0.0), vec4(0.0), vec4(0.0), vec4(0.0), vec4(0.0), vec4(0.0));"},
          {"uniform int faceCount;", "const int faceCount = 3;"},
      };
      // Eye Clone with large lines and tags; clones that stay where they are.
      text =
          "#undef Style\n#define Style 2.0\n#undef Line_Width\n#define Line_Width 6.0\n#undef Label_Size\n"
          "#define Label_Size 2.0\n#undef Clone_Rate\n#define Clone_Rate 0.0\n" +
          text;
      for (const auto& [from, to] : constants) {
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
      }
      const std::string gridTest = "bool grid = texelFetch(";
      const size_t at = text.find(gridTest);
      EXPECT_NE(at, std::string::npos);
      if (!grid && at != std::string::npos) text.replace(at, gridTest.size(), "bool grid = false && texelFetch(");
      const std::string fallback = ": uvec3((1u << CLONE_BITS) - 1u);";
      const size_t fallbackAt = text.find(fallback);
      EXPECT_NE(fallbackAt, std::string::npos);
      if (grid && fallbackAt != std::string::npos) text.replace(fallbackAt, fallback.size(), ": uvec3(0u);");
      return text;
    };
  };
  setenv("ZOL_PROBE_PRE", (std::to_string(Face::kPreWidth) + "x" + std::to_string(Face::kPreHeight)).c_str(), 1);
  auto render = [&](bool grid) {
    Start("Clones", "Amount * 40.0", faces(grid));
    const zolfx::Image none = Render(0.0f);
    const zolfx::Image clones = Render(1.0f);
    session.reset();
    return std::make_pair(none, clones);
  };
  const auto [none, viaGrid] = render(true);
  const auto [none2, everyClone] = render(false);
  EXPECT_EQ(zoltest::MaxChannelDifference(viaGrid, everyClone), 0);
  EXPECT_EQ(zoltest::MaxChannelDifference(none, none2), 0);
  const int changed = zoltest::CountChangedPixels(viaGrid, none, 0, 0, kWidth, kHeight, 8);
  EXPECT_GT(changed, kWidth * kHeight / 4) << "the clones cover a good part of the picture";
}

// Every style visits only the faces (and Petal Drape's blossoms, Measure's quads) that can draw at
// a pixel. Three constant faces, one half off the frame and one faint, with wide lines, large tags
// and glitching text, drawn once culled and once visiting everything: the pictures are the same,
// and the faces are there.
TEST_F(FaceShaderProbeTest, EveryStyleGivesTheSamePictureAsVisitingEveryFace) {
  auto faces = [](int style, bool cull) {
    return [style, cull](std::string text) {
      auto table = [](const std::string& type, const std::string& first) {
        std::string values = first;
        for (int i = 3; i < 24; ++i) values += ", " + type + "(0.0)";
        return "const " + type + " NAME[MAXF] = " + type + "[MAXF](" + values + ");";
      };
      const std::pair<std::string, std::string> constants[] = {
          {"faceBox", table("vec4",
                            "vec4(0.12, 0.42, 0.38, 0.86), vec4(0.55, 0.08, 0.8, 0.5), "
                            "vec4(0.82, 0.55, 1.1, 1.05)")},
          {"faceInfo", table("vec4", "vec4(1.0, 1.0, 0.9, 2.0), vec4(0.6, 2.0, 0.8, 3.0), vec4(1.0, 3.0, 0.7, 1.0)")},
          {"faceEyes", table("vec4",
                             "vec4(0.2, 0.7, 0.3, 0.7), vec4(0.62, 0.34, 0.72, 0.36), "
                             "vec4(0.9, 0.85, 1.0, 0.83)")},
          {"faceNM", table("vec4",
                           "vec4(0.25, 0.6, 0.25, 0.5), vec4(0.67, 0.25, 0.67, 0.17), "
                           "vec4(0.95, 0.75, 0.95, 0.66)")},
      };
      for (const auto& [name, to] : constants) {
        const std::string from = "uniform vec4 " + name + "[MAXF];";
        std::string table = to;
        table.replace(table.find("NAME"), 4, name);
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), table);
      }
      const std::string count = "uniform int faceCount;";
      const size_t at = text.find(count);
      EXPECT_NE(at, std::string::npos);
      if (at != std::string::npos) text.replace(at, count.size(), "const int faceCount = 3;");
      const std::string reaches = "return reaches ? set | (1u << uint(bit)) : set;";
      const size_t reachesAt = text.find(reaches);
      EXPECT_NE(reachesAt, std::string::npos);
      if (!cull && reachesAt != std::string::npos)
        text.replace(reachesAt, reaches.size(), "return set | (1u << uint(bit));");
      return "#undef Style\n#define Style " + std::to_string(style) +
             ".0\n#undef Line_Width\n#define Line_Width 1.5\n#undef Label_Size\n#define Label_Size 1.5\n"
             "#undef Text_Noise\n#define Text_Noise 1.0\n#undef Slices\n#define Slices 1.0\n#define time 1.25\n" +
             text;
    };
  };
  for (int style = 0; style <= 10; ++style) {
    SCOPED_TRACE(testing::Message() << "style " << style);
    auto render = [&](bool cull) {
      frameTime = 0.0;
      Start("Grain", "0.0", faces(style, cull));
      const zolfx::Image out = Render(1.0f);
      session.reset();
      return out;
    };
    const zolfx::Image culled = render(true);
    const zolfx::Image everyFace = render(false);
    EXPECT_EQ(zoltest::MaxChannelDifference(culled, everyFace), 0);
    EXPECT_GT(zoltest::CountChangedPixels(culled, input, 0, 0, kWidth, kHeight, 8), kWidth * kHeight / 50);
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
  // The face shader's tables and helpers.
  zoltest::SetProbeShader(ReadSource("face/shaders/face_common.glsl") +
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
