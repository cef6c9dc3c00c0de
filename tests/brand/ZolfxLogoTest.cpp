// The logo end to end through zolfx: a logo.png in $HOME/Documents/ZolFX/ of a fresh home folder
// appears beside the face's label, in a corner at its size and margins, is replaced by a file the
// Logo parameter names, and goes when the file goes.
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "FontFixtures.h"
#include "GLTest.h"
#include "LogoFiles.h"
#include "Pixels.h"

namespace {

using texttest::TempFolder;

constexpr const char* kStill = " --set Scan=0 --set Grain=0 --set Text_Zoom=0 --set Text_Sway=0 --set Text_Noise=0";

class ZolfxLogoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(home.Path() / "Documents" / "ZolFX");
    const uint8_t green[4] = {0, 255, 0, 255}, magenta[4] = {255, 0, 255, 255};
    brandtest::WriteFile(Logo(), brandtest::EncodePng(brandtest::TwoTone(64, 64, green, green)));
    brandtest::WriteFile(Other(), brandtest::EncodePng(brandtest::TwoTone(64, 32, magenta, magenta)));
  }
  std::string Logo() const { return (home.Path() / "Documents" / "ZolFX" / "logo.png").string(); }
  std::string Other() const { return (home.Path() / "other.png").string(); }

  // One frame of the astronaut (384 x 384) in Surveillance, with the home folder as the only
  // source of brand folders. The style's animations are off, so renders compare pixel for pixel.
  zolfx::Image Render(const std::string& settings, const std::string& tracks = "") {
    const std::string out = (home.Path() / "out.png").string();
    std::string command = "env -u OneDrive -u USERPROFILE -u PUBLIC -u XDG_CONFIG_HOME HOME='" + home.Str() + "' " +
                          ZOL_ZOLFX_PATH + " render --in " + zoltest::SourcePath("samples/astronaut.jpg") + " --out " +
                          out + " --set Style=Surveillance" + kStill + " " + settings;
    if (!tracks.empty()) command += " --tracks " + tracks;
    EXPECT_EQ(std::system((command + " 2>/dev/null").c_str()), 0) << command;
    zolfx::Image img;
    std::string error;
    EXPECT_TRUE(zolfx::LoadImage(out, img, error)) << error;
    return img;
  }

  TempFolder home;
};

// Every pixel where two renders differ, with its colour in the second.
struct Change {
  int x, y;
  std::array<uint8_t, 4> px;
};
std::vector<Change> Changes(const zolfx::Image& before, const zolfx::Image& after) {
  std::vector<Change> changes;
  for (int y = 0; y < after.height; ++y)
    for (int x = 0; x < after.width; ++x)
      if (!std::equal(after.Pixel(x, y), after.Pixel(x, y) + 4, before.Pixel(x, y)))
        changes.push_back(
            {x, y, {after.Pixel(x, y)[0], after.Pixel(x, y)[1], after.Pixel(x, y)[2], after.Pixel(x, y)[3]}});
  return changes;
}

TEST_F(ZolfxLogoTest, LogoBesideTheLabelInACornerFromTheParameterAndGone) {
  std::filesystem::rename(Logo(), Logo() + ".away");
  const zolfx::Image none = Render("");
  std::filesystem::rename(Logo() + ".away", Logo());

  // "With Text" (the default): the logo sits left of the label, which is above the face's box.
  const std::string tracks = (home.Path() / "tracks.jsonl").string();
  const zolfx::Image beside = Render("", tracks);
  std::ifstream in(tracks);
  std::string line;
  std::getline(in, line);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(line, m, std::regex(R"("box":\[([-0-9.e]+),([-0-9.e]+),([-0-9.e]+),([-0-9.e]+)\])")))
      << line;
  const float boxLeft = std::stof(m[1]) * 384, boxTop = (1.0f - std::stof(m[4])) * 384;  // pixels, y down
  const auto besideChanges = Changes(none, beside);
  EXPECT_GT(besideChanges.size(), 100u);
  for (const Change& c : besideChanges) {
    ASSERT_LT(c.x, boxLeft) << c.x << "," << c.y;
    ASSERT_LT(c.y, boxTop) << c.x << "," << c.y;
    ASSERT_TRUE(c.px[1] > c.px[0] && c.px[1] > c.px[2]) << c.x << "," << c.y;  // green over the picture
  }

  // Bottom right: 0.16 x 384 = 61.4 px square, 0.045 x 384 = 17.3 px from both edges.
  const auto corner = Changes(none, Render("--set Logo_Place=\"Bottom Right\""));
  EXPECT_EQ(corner.size(), 62u * 62u);
  for (const Change& c : corner) {
    ASSERT_TRUE(c.x >= 305 && c.x < 367 && c.y >= 305 && c.y < 367) << c.x << "," << c.y;
    ASSERT_EQ(c.px[0], 0);
    ASSERT_EQ(c.px[1], 255);
  }

  // The parameter's file instead of the folder's: twice as wide, so it starts 61.4 px further left.
  const auto other = Changes(none, Render("--set Logo_Place=\"Bottom Right\" --set Logo=" + Other()));
  EXPECT_EQ(other.size(), 123u * 62u);
  for (const Change& c : other) {
    ASSERT_TRUE(c.x >= 244 && c.x < 367 && c.y >= 305 && c.y < 367) << c.x << "," << c.y;
    ASSERT_EQ(c.px[0], 255);
    ASSERT_EQ(c.px[1], 0);
  }

  std::filesystem::remove(Logo());
  EXPECT_EQ(zoltest::MaxChannelDifference(Render("--set Logo_Place=\"Bottom Right\""), none), 0);
  EXPECT_EQ(zoltest::MaxChannelDifference(Render(""), none), 0);
}

}  // namespace
