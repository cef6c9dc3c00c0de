// The performance log with fixture brand folders and an injected clock: when it switches on and
// off, where the lines go, and their exact format.
#include <filesystem>
#include <fstream>
#include <regex>

#include "FXBase.h"
#include "FontFixtures.h"
#include "GLTest.h"
#include "PerfLog.h"
#include "Pixels.h"

namespace {

using texttest::TempFolder;

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void Touch(const std::string& path) {
  std::ofstream(path) << "";
}

class PerfLogTest : public zoltest::GLTest {
 protected:
  void TearDown() override { log.release(); }

  std::string Documents() const { return documents.Str() + "/"; }
  std::string Public() const { return publicFolder.Str() + "/"; }

  // Frames 1/8 s apart, each 3/256 s (11.72 ms) of CPU time, from frame `from` up to but not
  // including `to`, at 320 x 180 rendered at half scale. Binary fractions keep every sum exact.
  void Frames(int from, int to) {
    for (int i = from; i < to; ++i) {
      log.perfFrameBegin(i / 8.0);
      log.perfFrameEnd(i / 8.0 + 3.0 / 256, 320, 180, 0.5f);
    }
  }

  TempFolder documents, publicFolder;
  PerfLog::Switch where{false, {}};
  PerfLog log{[this] { return where; }};
};

TEST(PerfLogLine, FieldsInTheirExactFormat) {
  EXPECT_EQ(
      PerfLog::FormatLine("2024-06-01 12:00:00", "Zol PetalDrape", 1920, 1080, 1.0f, 59.94, 3.456, 12.5, 7.891, 20.0),
      "2024-06-01 12:00:00  Zol PetalDrape     1920x1080  scale 100%   59.9 fps  gpu   3.46 ms (max  12.50)  "
      "cpu  7.89 ms (max 20.00)\n");
  // A window without a GPU result.
  EXPECT_EQ(PerfLog::FormatLine("2024-06-01 12:00:05", "Zol PetalDrape", 320, 180, 0.5f, 10.0, -1.0, 0.0, 1.0, 1.0),
            "2024-06-01 12:00:05  Zol PetalDrape      320x180   scale  50%   10.0 fps  gpu  -1.00 ms (max   0.00)  "
            "cpu  1.00 ms (max  1.00)\n");
}

TEST_F(PerfLogTest, PerfOnInABrandFolderWritesALineEveryFiveSeconds) {
  where.folders = {Documents(), Public()};
  Touch(Documents() + "perf_on");
  Frames(0, 40);  // the first look at t = 0 opens a window that ends at 5 s
  EXPECT_TRUE(log.enabled());
  EXPECT_EQ(log.folder(), Documents());
  EXPECT_FALSE(std::filesystem::exists(Documents() + "perf.log"));
  Frames(40, 81);
  const auto lines = ReadLines(Documents() + "perf.log");
  ASSERT_EQ(lines.size(), 2u);
  // 41 frames in the 5.012 s up to the end of frame 40; then 40 frames in the 5 s after it.
  const std::regex first(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d  Zol PetalDrape      320x180   scale  50%    8\.2 fps  )"
                         R"(gpu +-?\d+\.\d\d ms \(max +-?\d+\.\d\d\)  cpu 11\.72 ms \(max 11\.72\))");
  EXPECT_TRUE(std::regex_match(lines[0], first)) << lines[0];
  EXPECT_NE(lines[1].find("    8.0 fps  gpu "), std::string::npos) << lines[1];
  EXPECT_FALSE(std::filesystem::exists(Public() + "perf.log"));
}

TEST_F(PerfLogTest, TheSwitchIsLookedAtEveryThreeSeconds) {
  where.folders = {Documents(), Public()};
  Frames(0, 8);
  EXPECT_FALSE(log.enabled());
  Touch(Public() + "perf_on");
  Frames(8, 24);
  EXPECT_FALSE(log.enabled());  // the next look is at 3 s
  Frames(24, 25);
  EXPECT_TRUE(log.enabled());
  EXPECT_EQ(log.folder(), Public());  // the folder that holds perf_on

  std::filesystem::remove(Public() + "perf_on");
  Frames(25, 48);
  EXPECT_TRUE(log.enabled());
  Frames(48, 49);
  EXPECT_FALSE(log.enabled());
  Frames(49, 160);
  EXPECT_FALSE(std::filesystem::exists(Public() + "perf.log"));  // switched off before its first line

  where.forced = true;  // FX_PERF without a perf_on file: the first brand folder
  Frames(160, 240);
  EXPECT_TRUE(log.enabled());
  EXPECT_EQ(log.folder(), Documents());
  EXPECT_EQ(ReadLines(Documents() + "perf.log").size(), 1u);
}

TEST_F(PerfLogTest, ALogThatCannotBeWrittenLosesItsLineOnly) {
  where.folders = {Documents()};
  Touch(Documents() + "perf_on");
  std::filesystem::create_directory(Documents() + "perf.log");
  Frames(0, 81);
  EXPECT_TRUE(log.enabled());
  std::filesystem::remove(Documents() + "perf.log");
  Frames(81, 121);  // the window started again at the lost line
  const auto lines = ReadLines(Documents() + "perf.log");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("    8.0 fps  gpu "), std::string::npos) << lines[0];
}

TEST_F(PerfLogTest, ReleaseStopsLoggingUntilTheNextLookAtTheSwitch) {
  where.folders = {Documents()};
  Touch(Documents() + "perf_on");
  Frames(0, 8);
  ASSERT_TRUE(log.enabled());
  log.release();
  log.release();  // safe to repeat
  EXPECT_FALSE(log.enabled());
  Frames(8, 24);
  EXPECT_FALSE(log.enabled());
  Frames(24, 25);
  EXPECT_TRUE(log.enabled());
}

TEST_F(PerfLogTest, LoggingLeavesThePictureUnchanged) {
  const zolfx::Image input = zoltest::SolidImage(96, 54, 40, 160, 90, 200);
  auto render = [&](bool perf) {
    texttest::ScopedEnv env("FX_PERF", perf ? "1" : nullptr);
    auto s = StartSession(96, 54);
    s->SetInput(input);
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(s->RenderFrame(i / 60.0));
    const auto* fx = dynamic_cast<FXBase*>(static_cast<CFFGLPlugin*>(s->Instance()));
    EXPECT_EQ(fx->Performance().enabled(), perf);
    return s->ReadHostPixels();
  };
  EXPECT_EQ(render(true), render(false));
}

}  // namespace
