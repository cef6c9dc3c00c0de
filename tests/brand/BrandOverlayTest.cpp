// The brand overlay through real pixels: the branded probe plug-in places a logo file in each of
// its placements, and the face effect shows it beside its labels and in the corners.
#include <filesystem>

#include "Face.h"
#include "FontFixtures.h"
#include "GLTest.h"
#include "LogoFiles.h"
#include "Pixels.h"
#include "Probe.h"

namespace {

using texttest::TempFolder;

const uint8_t kRed[4] = {255, 0, 0, 255};
const uint8_t kBlue[4] = {0, 0, 255, 255};
const uint8_t kGreen[4] = {0, 255, 0, 255};

const zolfx::PluginClient& BrandProbe() {
  static zolfx::PluginClient client = [] {
    zolfx::PluginClient c;
    std::string error;
    if (!c.Load(ZOL_BRAND_PROBE_PATH, error)) std::abort();
    return c;
  }();
  return client;
}

// The input, with the logo beside a text line 0.16 high whose bottom-left corner is (1.056, 0.52)
// in P units: as "With Text" sizes it (1.25 x 0.16 tall, Logo_Size 1, aspect 1), the logo's box
// starts at (0.8, 0.5).
constexpr const char* kBesideText =
    "void main() {\n"
    "  vec2 uv = i_uv / maxUV;\n"
    "  fragColor = over(brandLogoBeside(toP(uv), vec2(1.056, 0.52), 0.16), texture(inputTexture, i_uv));\n"
    "}\n";

// 400 x 200, so the picture is 2 wide in P units and one P unit is 200 pixels.
constexpr int kW = 400, kH = 200;

struct Box {
  int x0, y0, x1, y1;  // pixels, y from the top, end exclusive
};

class BrandOverlayTest : public zoltest::GLTest {
 protected:
  void SetUp() override {
    zoltest::SetProbeShader(kBesideText);
    squareLogo = folder.Str() + "/square.png";
    brandtest::WriteFile(squareLogo, brandtest::EncodePng(brandtest::TwoTone(32, 32, kRed, kBlue)));
    session = std::make_unique<zolfx::RenderSession>(BrandProbe(), kW, kH);
    std::string error;
    ASSERT_TRUE(session->Start(error)) << error;
    input = zoltest::SolidImage(kW, kH, 60, 90, 120);
    session->SetInput(input);
    Set(*session, "Logo", squareLogo);
  }
  void TearDown() override {
    session.reset();
    unsetenv("ZOL_PROBE_SHADER");
  }

  zolfx::Image Render(const std::vector<std::pair<std::string, std::string>>& settings) {
    for (const auto& [name, value] : settings) Set(*session, name, value);
    EXPECT_TRUE(session->RenderFrame(t += 1.0 / 60));
    return session->ReadOutput();
  }

  // The logo fills exactly `box`: red in its top row, blue in its bottom row, the input one pixel
  // outside each edge.
  void ExpectLogoAt(const zolfx::Image& out, const Box& b, const std::string& what) {
    auto colour = [&](int x, int y) {
      const uint8_t* p = out.Pixel(x, y);
      return std::array<int, 3>{p[0], p[1], p[2]};
    };
    const std::array<int, 3> red{255, 0, 0}, blue{0, 0, 255}, base{60, 90, 120};
    for (int x : {b.x0, b.x1 - 1}) {
      EXPECT_EQ(colour(x, b.y0), red) << what << " top at x " << x;
      EXPECT_EQ(colour(x, b.y1 - 1), blue) << what << " bottom at x " << x;
    }
    const int midY = (b.y0 + b.y1) / 2 - 2, midX = (b.x0 + b.x1) / 2;
    EXPECT_EQ(colour(b.x0 - 1, midY), base) << what << " left";
    EXPECT_EQ(colour(b.x1, midY), base) << what << " right";
    EXPECT_EQ(colour(midX, b.y0 - 1), base) << what << " above";
    EXPECT_EQ(colour(midX, b.y1), base) << what << " below";
    // Nothing else is touched.
    EXPECT_EQ(zoltest::CountChangedPixels(out, input, 0, 0, kW, kH, 0), (b.x1 - b.x0) * (b.y1 - b.y0)) << what;
  }

  TempFolder folder;
  std::string squareLogo;
  std::unique_ptr<zolfx::RenderSession> session;
  zolfx::Image input;
  double t = 0.0;
};

TEST_F(BrandOverlayTest, PlacementsSizesAndMarginsToTheTexel) {
  // Logo 0.16 high (32 px), margin 0.045 (9 px); the wide picture is 2 P units wide.
  struct Case {
    std::vector<std::pair<std::string, std::string>> settings;
    Box box;
  };
  const Case cases[] = {
      {{{"Logo_Place", "Top Left"}}, {9, 9, 41, 41}},
      {{{"Logo_Place", "Top Right"}}, {359, 9, 391, 41}},
      {{{"Logo_Place", "Bottom Left"}}, {9, 159, 41, 191}},
      {{{"Logo_Place", "Bottom Right"}}, {359, 159, 391, 191}},
      {{{"Logo_Place", "Center"}}, {184, 84, 216, 116}},
      // Logo_X moves by that share of the picture width, Logo_Y of its height.
      {{{"Logo_Place", "Top Left"}, {"Logo_X", "0.25"}}, {109, 9, 141, 41}},
      {{{"Logo_Place", "Bottom Left"}, {"Logo_X", "0"}, {"Logo_Y", "0.25"}}, {9, 109, 41, 141}},
      {{{"Logo_Place", "Bottom Right"}, {"Logo_Y", "0"}, {"Logo_Size", "2"}}, {327, 127, 391, 191}},
      // Beside a text line: 1.25 line heights tall, before the line; Logo_X moves it 1.5 heights.
      {{{"Logo_Place", "With Text"}, {"Logo_Size", "1"}}, {160, 60, 200, 100}},
      {{{"Logo_Place", "With Text"}, {"Logo_X", "0.5"}}, {208, 60, 248, 100}},
  };
  for (const Case& c : cases) {
    std::string what;
    for (const auto& [name, value] : c.settings) what += name + "=" + value + " ";
    ExpectLogoAt(Render(c.settings), c.box, what);
  }
}

TEST_F(BrandOverlayTest, AVeryWideLogoIsShrunkToNinetyTwoPercentOfTheWidth) {
  const std::string wide = folder.Str() + "/wide.png";
  brandtest::WriteFile(wide, brandtest::EncodePng(brandtest::TwoTone(64, 8, kRed, kBlue)));
  // Size 4 asks for 0.64 x 5.12; the width is capped at 0.92 x 2 = 1.84 (368 px) and the height
  // follows: 0.23 (46 px), centred.
  ExpectLogoAt(Render({{"Logo", wide}, {"Logo_Place", "Center"}, {"Logo_Size", "4"}}), {16, 77, 384, 123}, "wide logo");
}

TEST_F(BrandOverlayTest, OffOrNoPictureDrawsNothing) {
  EXPECT_EQ(zoltest::MaxChannelDifference(Render({{"Logo_Place", "Off"}}), input), 0);
  Set(*session, "Logo", folder.Str() + "/missing.png");
  for (const char* place : {"With Text", "Top Left", "Center"})
    EXPECT_EQ(zoltest::MaxChannelDifference(Render({{"Logo_Place", place}}), input), 0) << place;
}

TEST_F(BrandOverlayTest, OpacityBlendsTheLogoOverThePicture) {
  const zolfx::Image out = Render({{"Logo_Place", "Top Left"}, {"Logo_Opacity", "0.5"}});
  const uint8_t* p = out.Pixel(10, 10);
  EXPECT_NEAR(p[0], (255 + 60) / 2, 1);
  EXPECT_NEAR(p[1], 90 / 2, 1);
  EXPECT_NEAR(p[2], 120 / 2, 1);
  EXPECT_EQ(p[3], 255);
}

TEST_F(BrandOverlayTest, BrandLinesReachTheShader) {
  // Line count, the first line's width in line heights and the second row's top edge as colours.
  zoltest::SetProbeShader(
      "void main() { fragColor = vec4(float(brandLines) / 16.0, brandRow[0].w / 4.0, brandRow[1].y * 4.0, 1.0); }\n");
  session = std::make_unique<zolfx::RenderSession>(BrandProbe(), 8, 8);
  std::string error;
  ASSERT_TRUE(session->Start(error)) << error;
  session->SetInput(zoltest::SolidImage(8, 8, 0, 0, 0));
  const zolfx::Image out = Render({{"Brand_Text", "AB|C"}});  // the pixel font: 78 texels for two letters
  EXPECT_NEAR(out.Pixel(0, 0)[0], 2.0 / 16 * 255, 1);
  EXPECT_NEAR(out.Pixel(0, 0)[1], 78.0 / 64 / 4 * 255, 1);
  EXPECT_NEAR(out.Pixel(0, 0)[2], 64.0 / 1024 * 4 * 255, 1);
}

// The face effect with its own labels, through the plug-in linked into this test.
class FaceBrandTest : public zoltest::GLTest {
 protected:
  void TearDown() override { session.reset(); }
  TempFolder folder;
  std::unique_ptr<zolfx::RenderSession> session;
};

TEST_F(FaceBrandTest, LogoComesBackOnTheFirstFrameAfterAGLReinitialisation) {
  const std::string logo = folder.Str() + "/logo.png";
  brandtest::WriteFile(logo, brandtest::EncodePng(brandtest::TwoTone(16, 16, kGreen, kGreen)));
  session = StartSession(160, 90);
  session->SetInput(zoltest::SolidImage(160, 90, 60, 90, 120));
  Set(*session, "Logo", logo);
  Set(*session, "Logo_Place", std::string("Bottom Left"));
  auto green = [&] {
    const zolfx::Image out = session->ReadOutput();
    const uint8_t* p = out.Pixel(10, 80);  // inside the box (4.05 .. 18.45 px in from the corner)
    return p[0] == 0 && p[1] == 255 && p[2] == 0;
  };
  ASSERT_TRUE(session->RenderFrame(0.0));
  EXPECT_TRUE(green());
  auto* plugin = static_cast<CFFGLPlugin*>(session->Instance());
  auto* face = dynamic_cast<Face*>(plugin);
  ASSERT_NE(face, nullptr);
  plugin->DeInitGL();
  EXPECT_EQ(face->Logo().texture(), 0u);
  FFGLViewportStruct vp{0, 0, 160, 90};
  ASSERT_EQ(plugin->InitGL(&vp), FF_SUCCESS);
  ASSERT_TRUE(session->RenderFrame(1.0 / 60));
  EXPECT_TRUE(green());
}

}  // namespace
