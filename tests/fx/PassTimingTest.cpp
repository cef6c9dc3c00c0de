// Pass timing: one line of per-group averages every 30 frames, zeros for groups that did not run,
// and nothing at all when it is off. Timer values are not checked: llvmpipe's are not meaningful.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "GLTest.h"
#include "PassTiming.h"

namespace {

class PassTimingTest : public zoltest::GLTest {};

std::vector<std::string> TimingLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line, '\n');) {
    const size_t at = line.find("passes ms:");
    if (at != std::string::npos) lines.push_back(line.substr(at));
  }
  return lines;
}

std::string Contents(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string text;
  for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
  return text;
}

const std::regex kLine(
    "passes ms: stab ([0-9.]+) fields ([0-9.]+) hist ([0-9.]+) pre ([0-9.]+) state ([0-9.]+) main ([0-9.]+) "
    "blit ([0-9.]+) debris ([0-9.]+)");

TEST_F(PassTimingTest, OneLineEveryThirtyFramesWithZerosForGroupsThatDidNotRun) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  fx::PassTiming timing(true, out);
  for (int frame = 0; frame < 29; ++frame) {
    timing.passMark(fx::kGroupFields);
    timing.passMark(fx::kGroupMain);
    timing.passTimesEnd();
  }
  EXPECT_TRUE(TimingLines(Contents(out)).empty());
  timing.passMark(fx::kGroupFields);
  timing.passMark(fx::kGroupMain);
  timing.passTimesEnd();
  const std::vector<std::string> lines = TimingLines(Contents(out));
  ASSERT_EQ(lines.size(), 1u);
  std::smatch m;
  ASSERT_TRUE(std::regex_match(lines[0], m, kLine)) << lines[0];
  for (int group : {1, 3, 4, 5, 7, 8}) EXPECT_EQ(m[group].str(), "0.000") << lines[0];
  std::fclose(out);
}

TEST_F(PassTimingTest, OffWritesNothing) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  fx::PassTiming timing(false, out);
  for (int frame = 0; frame < 60; ++frame) {
    timing.passMark(fx::kGroupMain);
    timing.passTimesEnd();
  }
  EXPECT_EQ(Contents(out), "");
  std::fclose(out);
}

TEST_F(PassTimingTest, TheFrameMarksOnlyTheGroupsThatRun) {
  // The switch is read when the library loads, so the frame is seen through zolfx in its own process.
  const std::string stem = testing::TempDir() + "pass_timing_" + std::to_string(getpid());
  const std::string output = stem + ".png", log = stem + ".log";
  const std::string command = "FX_PASS_TIMES=1 LIBGL_ALWAYS_SOFTWARE=1 " + std::string(ZOL_ZOLFX_PATH) +
                              " render --in " + zoltest::SourcePath("samples/coffee.jpg") + " --out " + output +
                              " --size 64x36 --frames 30 --set Render_Scale=Full 2> " + log;
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  // zolfx's progress bar shares the stream and ends its updates with carriage returns.
  std::string all = text.str();
  for (char& c : all)
    if (c == '\r') c = '\n';
  const std::vector<std::string> lines = TimingLines(all);
  ASSERT_EQ(lines.size(), 1u) << all;
  std::smatch m;
  ASSERT_TRUE(std::regex_match(lines[0], m, kLine)) << lines[0];
  // The face effect: full frame without motion (no stab group), no echo, no state, drawn at full
  // scale (no blit), no debris; its pre pass, fields and main pass run.
  for (int group : {1, 3, 5, 7, 8}) EXPECT_EQ(m[group].str(), "0.000") << lines[0];
}

}  // namespace
