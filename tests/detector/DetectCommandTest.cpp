// zolfx detect end to end: capture sizes, frame coordinates (y up) and failures.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "GLTest.h"

namespace zoltest {
namespace {

// exitCode stays -1 when popen fails or the command ends by a signal; lines holds standard output
// line by line, each keeping its newline.
struct CommandRun {
  int exitCode = -1;
  std::vector<std::string> lines;
};

CommandRun Zolfx(const std::string& arguments) {
  CommandRun run;
  // Standard error is thrown away, so lines holds only printed results; arguments reach the shell
  // as they are, so spaces split them and an empty string runs detect with none.
  const std::string command = std::string(ZOL_ZOLFX_PATH) + " detect " + arguments + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char line[4096];
  while (std::fgets(line, sizeof(line), pipe)) run.lines.emplace_back(line);
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Gives the first "name":digits in the text, or -1 when there is none or the value is negative or
// not an integer; for {"width":256,...} it gives 256.
int IntField(const std::string& json, const std::string& name) {
  std::smatch m;
  return std::regex_search(json, m, std::regex("\"" + name + "\":(\\d+)")) ? std::stoi(m[1]) : -1;
}

// The numbers of a field holding an array, such as "box":[x0,y0,x1,y1].
std::vector<double> ArrayField(const std::string& json, const std::string& name) {
  std::smatch m;
  std::vector<double> values;
  // Only digits, minus signs, points and commas may stand between the brackets; anything else,
  // such as a space, gives an empty result.
  if (!std::regex_search(json, m, std::regex("\"" + name + "\":\\[([-0-9.,]*)\\]"))) return values;
  const std::string list = m[1];
  for (size_t start = 0; start < list.size();) {
    const size_t comma = list.find(',', start);
    values.push_back(std::stod(list.substr(start, comma - start)));
    // For the last number find gives npos, so substr takes the rest and start jumps to the end:
    // "0.3,-0.1" yields 0.3 then -0.1.
    start = comma == std::string::npos ? list.size() : comma + 1;
  }
  return values;
}

TEST(DetectCommand, PrintsOneLinePerPictureInFrameCoordinates) {
  const CommandRun run =
      Zolfx(SourcePath("samples/grace_hopper.jpg") + " " + SourcePath("samples/coffee.jpg") + " --detection 0");
  ASSERT_EQ(run.exitCode, 0);
  ASSERT_EQ(run.lines.size(), 2u);
  const std::string& grace = run.lines[0];
  // 384x450 scaled into 76800 pixels: 256x300.
  EXPECT_EQ(IntField(grace, "width"), 256);
  EXPECT_EQ(IntField(grace, "height"), 300);
  const std::vector<double> box = ArrayField(grace, "box"), eye1 = ArrayField(grace, "eye1"),
                            eye2 = ArrayField(grace, "eye2"), nose = ArrayField(grace, "nose"),
                            mouth = ArrayField(grace, "mouth");
  ASSERT_EQ(box.size(), 4u);
  ASSERT_EQ(eye1.size(), 2u);
  ASSERT_EQ(eye2.size(), 2u);
  ASSERT_EQ(nose.size(), 2u);
  ASSERT_EQ(mouth.size(), 2u);
  // The face spans x 125..272 and y 105..252 of 384x450 (y down), so y up: 0.44..0.77.
  EXPECT_NEAR(box[0], 125 / 384.0, 0.04);
  EXPECT_NEAR(box[2], 272 / 384.0, 0.04);
  // With y up, box[1] is the lower edge, taken from the bottom row 252: 1 - 252/450 is about 0.44.
  EXPECT_NEAR(box[1], 1 - 252 / 450.0, 0.04);
  EXPECT_NEAR(box[3], 1 - 105 / 450.0, 0.04);
  EXPECT_LT(eye1[0], eye2[0]);
  EXPECT_GT(eye1[1], nose[1]) << "y runs up: the eyes are above the nose";
  EXPECT_GT(nose[1], mouth[1]);
  // The detector reports its guesses down to 0.3; the coffee cup has none the tracker would keep.
  const std::string& coffee = run.lines[1];
  // Visits each "score": in the line; the 8 skipped characters are that key, and stod reads the
  // number after it.
  for (size_t at = coffee.find("\"score\":"); at != std::string::npos; at = coffee.find("\"score\":", at + 1))
    EXPECT_LT(std::stod(coffee.substr(at + 8)), 0.45) << coffee;
}

TEST(DetectCommand, NeverEnlargesAndKeepsSizesWithinTheBudget) {
  struct Case {
    const char* detection;
    int width, height;
  };
  // coffee.jpg is 400x267.
  for (const Case& c : {Case{"0", 336, 226}, Case{"1", 400, 267}, Case{"4", 400, 267}}) {
    // The first case gives 336x226, which is 75936 pixels, within the 76800 of the first test; the
    // other two settings leave the 400x267 picture at its own size.
    const CommandRun run = Zolfx(SourcePath("samples/coffee.jpg") + " --detection " + c.detection);
    ASSERT_EQ(run.lines.size(), 1u) << c.detection;
    EXPECT_EQ(IntField(run.lines[0], "width"), c.width) << c.detection;
    EXPECT_EQ(IntField(run.lines[0], "height"), c.height) << c.detection;
  }
}

TEST(DetectCommand, FailsClearlyOnBadInput) {
  const CommandRun missing = Zolfx("/nonexistent/picture.png");
  EXPECT_NE(missing.exitCode, 0);
  EXPECT_TRUE(missing.lines.empty());
  // A missing file gives some nonzero code and prints nothing, while detection 5 and an empty
  // argument list both give exactly 2.
  EXPECT_EQ(Zolfx(SourcePath("samples/coffee.jpg") + " --detection 5").exitCode, 2);
  EXPECT_EQ(Zolfx("").exitCode, 2);
}

}  // namespace
}  // namespace zoltest
