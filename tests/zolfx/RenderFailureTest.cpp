// zolfx on bad input and cut short: one clear line, a non-zero exit, and nothing half-written
// under an output name; Ctrl-C finishes the file up to the last frame.
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "GLTest.h"
#include "ScratchFolder.h"
#include "TestClips.h"
#include "ZolfxRun.h"

namespace zoltest {
namespace {

namespace fs = std::filesystem;

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A clip is rendered with --bypass into a real MP4, and broken inputs are cut from it. Each case
// must exit with its status, print exactly one error line, leave the output folder's names
// unchanged and leave TMPDIR empty.
TEST(RenderFailureTest, BadInputAndOutputEndWithOneLineAndLeaveNothing) {
  ScratchFolder in("failure_in"), out("failure_out"), temp("failure_temp");
  std::string error;
  // Eight copies of the sample are resized to 96x112 before the clip is made.
  const std::vector<zolfx::Image> frames(8, LoadSample("grace_hopper.jpg"));
  ASSERT_TRUE(MakeClip(in.Path("clip.mkv"), std::vector<zolfx::Image>(frames.size(), zolfx::Resize(frames[0], 96, 112)),
                       25, false, error))
      << error;
  ASSERT_EQ(RunZolfx("render --bypass --in " + in.Path("clip.mkv") + " --out " + in.Path("whole.mp4")).status, 0);
  const std::string whole = ReadText(in.Path("whole.mp4"));
  // Keeps the first 60 percent of the MP4; a 10000-byte file would keep 6000 bytes.
  WriteText(in.Path("cut.mp4"), whole.substr(0, whole.size() * 6 / 10));
  WriteText(in.Path("empty.mp4"), "");
  WriteText(in.Path("notes.mp4"), "these are notes, not a video\n");
  // Two links to /dev/full, one picture and one video, so both writing paths meet ENOSPC.
  fs::create_symlink("/dev/full", out.Path("full.png"));
  fs::create_symlink("/dev/full", out.Path("full.mp4"));
  const std::string readOnly = ReadOnlyFolder(out);
  const std::string face = SourcePath("samples/astronaut.jpg");

  struct Case {
    std::string arguments;
    int status;
    std::string message;
  };
  // Status 2 is expected for refused option values (--frames, --size, --codec, --width). Status 1
  // is expected for parameter values (Smooth, Style) and for every file problem.
  std::vector<Case> cases = {
      {"render --in " + in.Path("empty.mp4") + " --out " + out.Path("o.mp4"), 1, "the file is empty"},
      {"render --in " + in.Path("cut.mp4") + " --out " + out.Path("o.mp4"), 1, "damaged or cut short"},
      {"render --in " + in.Path("notes.mp4") + " --out " + out.Path("o.mp4"), 1,
       "not a video zolfx reads, or a damaged one"},
      {"render --in " + in.Path("missing.mp4") + " --out " + out.Path("o.mp4"), 1, "No such file"},
      {"render --in " + face + " --out " + out.Path("none/o.png"), 1, "folder " + out.Path("none") + " does not exist"},
      {"render --in " + face + " --out " + out.Path("full.png"), 1, "No space left on device"},
      {"render --in " + in.Path("clip.mkv") + " --out " + out.Path("full.mp4"), 1, "No space left on device"},
      {"render --in " + face + " --out " + out.Path("o.png") + " --frames 1e9", 2, "--frames takes a whole number"},
      {"render --in " + face + " --out " + out.Path("o.png") + " --set Smooth=5", 1,
       "Smooth takes a number from 0 to 1"},
      {"render --in " + face + " --out " + out.Path("o.png") + " --set Style=Plaid", 1, "Style takes one of"},
      {"render --in " + face + " --out " + out.Path("o.mp4") + " --size 321x180", 2, "multiples of 2"},
      {"render --in " + face + " --out " + out.Path("o.mp4") + " --codec hap", 2, "(use .mov)"},
      {"gallery --in " + face + " --out " + out.Path("g.png") + " --width abc", 2, "--width takes a whole number"},
  };
  if (!readOnly.empty())
    cases.push_back({"render --in " + face + " --out " + readOnly + "/o.png", 1, "takes no new files"});
  // before already holds the full.* links and the read-only folder, so equality after each case
  // means nothing was added or removed.
  const std::vector<std::string> before = out.Names();
  for (const Case& c : cases) {
    const ToolRun run = RunZolfx(c.arguments, "TMPDIR=" + temp.Path(""));
    EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.errors;
    EXPECT_EQ(run.ErrorLines(), 1) << c.arguments << "\n" << run.errors;
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.arguments << "\n" << run.errors;
    EXPECT_EQ(out.Names(), before) << c.arguments;
    EXPECT_TRUE(temp.Names().empty()) << c.arguments;
  }
}

// A run that fails on Smooth=2 must not touch an existing track file. A later run of three frames
// replaces it with one line per frame, starting at frame 1 and time 0.
TEST(RenderFailureTest, ATrackFileIsKeptUntilANewOneIsComplete) {
  ScratchFolder dir("failure_tracks");
  WriteText(dir.Path("t.jsonl"), "earlier tracks\n");
  const std::string face = SourcePath("samples/astronaut.jpg");
  const ToolRun bad = RunZolfx("render --in " + face + " --out " + dir.Path("o.png") + " --tracks " +
                               dir.Path("t.jsonl") + " --set Smooth=2");
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(ReadText(dir.Path("t.jsonl")), "earlier tracks\n");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"t.jsonl"});
  // No --out is given, and the run still succeeds while writing tracks.
  const ToolRun good = RunZolfx("render --in " + face + " --frames 3 --tracks " + dir.Path("t.jsonl"));
  ASSERT_EQ(good.status, 0) << good.errors;
  const std::string tracks = ReadText(dir.Path("t.jsonl"));
  EXPECT_EQ(std::count(tracks.begin(), tracks.end(), '\n'), 3);
  EXPECT_EQ(tracks.rfind("{\"frame\":1,\"time\":0.000000,", 0), 0u) << tracks;
}

// Starts zolfx in the background and stops it with `signal` once it has written some frames.
int RenderThenSignal(ScratchFolder& dir, int signal) {
  // The child runs zolfx with the probe plug-in and 100000 frames, so the render is still going
  // when the signal comes.
  const std::string out = dir.Path("o.mkv");
  const pid_t child = fork();
  if (child == 0) {
    unsetenv("ZOL_PROBE_SHADER");  // the probe's default: the input unchanged
    execl(ZOL_ZOLFX_PATH, "zolfx", "render", "--plugin", ZOL_PROBE_PATH, "--in",
          SourcePath("samples/coffee.jpg").c_str(), "--frames", "100000", "--out", out.c_str(), nullptr);
    // execl returns only when it fails; the child then leaves with 127 without running the
    // parent's cleanup.
    _exit(127);
  }
  // Frames have been written once the temporary file beside the output has grown.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool writing = false;
  while (!writing && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (const auto& name : dir.Names())
      if (name.rfind(".o.mkv.", 0) == 0 && fs::file_size(dir.Path(name)) > 1000000) writing = true;
  }
  // The signal is sent even after a timeout, and waitpid reaps the child either way; the missed
  // wait is recorded by EXPECT_TRUE(writing).
  kill(child, signal);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(writing);
  // A child killed outright by the signal gives -1, so the expected 130 shows that zolfx handled
  // the signal and exited itself.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(RenderFailureTest, CtrlCAndTerminateFinishTheFileUpToTheLastFrame) {
  for (int signal : {SIGINT, SIGTERM}) {
    ScratchFolder dir("failure_interrupt");
    // Both signals must give 130 and leave only o.mkv, and every frame the probe counts must also
    // decode.
    EXPECT_EQ(RenderThenSignal(dir, signal), 130) << signal;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"o.mkv"});
    const ClipFacts facts = ProbeClip(dir.Path("o.mkv"));
    EXPECT_GT(facts.frames, 1);
    EXPECT_LT(facts.frames, 100000);
    EXPECT_EQ(static_cast<long long>(ReadClip(dir.Path("o.mkv")).size()), facts.frames);
  }
}

TEST(RenderFailureTest, ATerminalSeesTheFrameTheRateAndTheTimeLeft) {
  ScratchFolder dir("progress");
  const std::string out = dir.Path("o.mkv");
  int terminal = -1;
  // forkpty gives the child a pseudo-terminal, so zolfx sees a terminal and draws its live line.
  // The parent reads until read returns 0 or an error, which happens once the child has gone.
  const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    unsetenv("ZOL_PROBE_SHADER");
    execl(ZOL_ZOLFX_PATH, "zolfx", "render", "--plugin", ZOL_PROBE_PATH, "--in",
          SourcePath("samples/coffee.jpg").c_str(), "--frames", "12", "--out", out.c_str(), nullptr);
    _exit(127);
  }
  std::string shown;
  char buffer[4096];
  for (ssize_t n; (n = read(terminal, buffer, sizeof buffer)) > 0;) shown.append(buffer, static_cast<size_t>(n));
  close(terminal);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0) << shown;
  // The live line is redrawn in place; the last drawing shows every frame done and nothing left.
  EXPECT_NE(shown.find("\rrender  frame 1/12  "), std::string::npos) << shown;
  // The last drawing starts with a carriage return, shows 12/12, a rate, ETA 0:00 and ESC[K, which
  // erases the rest of the line.
  const std::regex last(R"(\rrender  frame 12/12  [0-9.]+ fps  ETA 0:00\x1b\[K)");
  EXPECT_TRUE(std::regex_search(shown, last)) << shown;
  EXPECT_NE(shown.find("render: 12 frames in "), std::string::npos) << shown;
}

// Red and green at Mix=0.25 with these settings must give opaque 255,255,0 at all four corners.
TEST(RenderFailureTest, AMixerTakesItsSecondInputFromIn2) {
  ScratchFolder dir("mixer");
  std::string error;
  ASSERT_TRUE(zolfx::SavePng(dir.Path("red.png"), SolidImage(48, 32, 255, 0, 0), error));
  ASSERT_TRUE(zolfx::SavePng(dir.Path("green.png"), SolidImage(48, 32, 0, 255, 0), error));
  const std::string mixer = std::string("--plugin ") + ZOL_MIXER_PATH;
  const ToolRun run = RunZolfx("render " + mixer + " --in " + dir.Path("red.png") + " --in2 " + dir.Path("green.png") +
                               " --out " + dir.Path("o.png") + " --set Mix=0.25 --set Tint=0.5 --set Steps=1");
  ASSERT_EQ(run.status, 0) << run.errors;
  zolfx::Image mixed;
  ASSERT_TRUE(zolfx::LoadImage(dir.Path("o.png"), mixed, error)) << error;
  for (int y : {0, 31})
    for (int x : {0, 47})
      EXPECT_EQ(std::vector<int>(mixed.Pixel(x, y), mixed.Pixel(x, y) + 4), (std::vector<int>{255, 255, 0, 255}));

  // A second input at 5 frames a second beside a first at 10: each frame gets the second input's
  // frame of its time.
  std::vector<zolfx::Image> steps;
  // The second input's frames are green at 50, 100 and 150, shown at times 0, 0.2 and 0.4 s at 5
  // fps. The first input's frames at 0, 0.1, 0.2, 0.3 and 0.4 s take second frames 0, 0, 1, 1 and
  // 2, which gives greens 50, 50, 100, 100 and 150.
  for (int k = 0; k < 3; ++k) steps.push_back(SolidImage(48, 32, 0, static_cast<uint8_t>(50 + 50 * k), 0));
  ASSERT_TRUE(MakeClip(dir.Path("steps.mkv"), steps, 5, false, error)) << error;
  fs::create_directory(dir.Path("seq"));
  const ToolRun timed = RunZolfx("render " + mixer + " --in " + dir.Path("red.png") + " --frames 5 --fps 10 --in2 " +
                                 dir.Path("steps.mkv") + " --out " + dir.Path("seq") + "/%d.png");
  ASSERT_EQ(timed.status, 0) << timed.errors;
  const std::vector<zolfx::Image> frames = ReadClip(dir.Path("seq") + "/%d.png");
  ASSERT_EQ(frames.size(), 5u);
  const int greens[] = {50, 50, 100, 100, 150};
  for (int f = 0; f < 5; ++f) EXPECT_EQ(frames[f].Pixel(10, 10)[1], greens[f]) << "frame " << f;

  // A mixer without --in2 fails, and so does a one-input effect given --in2; neither may create
  // p.png.
  const ToolRun alone = RunZolfx("render " + mixer + " --in " + dir.Path("red.png") + " --out " + dir.Path("p.png"));
  EXPECT_EQ(alone.status, 1);
  EXPECT_NE(alone.errors.find("mixes two inputs: name the second with --in2"), std::string::npos) << alone.errors;
  const ToolRun effect = RunZolfx("render --in " + dir.Path("red.png") + " --in2 " + dir.Path("green.png") + " --out " +
                                  dir.Path("p.png"));
  EXPECT_EQ(effect.status, 1);
  EXPECT_NE(effect.errors.find("takes one input"), std::string::npos) << effect.errors;
  EXPECT_FALSE(fs::exists(dir.Path("p.png")));
}

TEST(RenderFailureTest, InfoNamesEveryParameterType) {
  // The listing is captured through std::system with stdout redirected to a temporary file named
  // with the process id.
  const std::string listing = [] {
    const std::string file = testing::TempDir() + "zol_info_" + std::to_string(getpid()) + ".txt";
    std::system((std::string(ZOL_ZOLFX_PATH) + " info --plugin " + ZOL_MIXER_PATH + " >" + file).c_str());
    return ReadText(file);
  }();
  EXPECT_NE(listing.find("type     mixer"), std::string::npos) << listing;
  EXPECT_NE(listing.find("inputs   2"), std::string::npos) << listing;
  // Each row is the name, the quoted label, a dash and the type name, padded into columns, so
  // spacing changes break the match.
  for (const char* line :
       {"Trigger          \"Trigger\"          -      event", "Tint             \"Tint\"             -      colour:hue",
        "Red              \"Red\"              -      colour:red", "Centre_X         \"Centre_X\"         -      xpos",
        "Steps            \"Steps\"            -      integer", "Mix              \"Mix\"              -      range"})
    EXPECT_NE(listing.find(line), std::string::npos) << line << "\n" << listing;
}

// The 20000x100 picture, red on the left half and blue on the right, comes out at 16384x82, since
// 100 * 16384 / 20000 = 81.92. Pixel 100 stays red and pixel 16000 stays blue.
TEST(RenderFailureTest, PicturesBeyondTheTextureLimitRenderInsteadOfFailing) {
  ScratchFolder dir("limits_render");
  zolfx::Image wide = SolidImage(20000, 100, 255, 0, 0);
  for (int y = 0; y < 100; ++y)
    for (int x = 10000; x < 20000; ++x) wide.Pixel(x, y)[0] = 0, wide.Pixel(x, y)[2] = 255;
  std::string error;
  ASSERT_TRUE(zolfx::SavePng(dir.Path("wide.png"), wide, error));
  ASSERT_TRUE(zolfx::SavePng(dir.Path("tall.png"), SolidImage(1, 1000000, 0, 200, 0), error));
  const ToolRun run = RunZolfx("render --plugin " + std::string(ZOL_PROBE_PATH) + " --in " + dir.Path("wide.png") +
                                   " --out " + dir.Path("o.png"),
                               "env -u ZOL_PROBE_SHADER");
  ASSERT_EQ(run.status, 0) << run.errors;
  zolfx::Image out;
  ASSERT_TRUE(zolfx::LoadImage(dir.Path("o.png"), out, error)) << error;
  EXPECT_EQ(out.width, 16384);
  EXPECT_EQ(out.height, 82);
  EXPECT_EQ(std::vector<int>(out.Pixel(100, 40), out.Pixel(100, 40) + 4), (std::vector<int>{255, 0, 0, 255}));
  EXPECT_EQ(std::vector<int>(out.Pixel(16000, 40), out.Pixel(16000, 40) + 4), (std::vector<int>{0, 0, 255, 255}));
  // The 1x1000000 picture must also go through the gallery, whose output is four widths of 64
  // wide.
  const ToolRun gallery = RunZolfx("gallery --in " + dir.Path("tall.png") + " --width 64 --out " + dir.Path("g.png"));
  ASSERT_EQ(gallery.status, 0) << gallery.errors;
  ASSERT_TRUE(zolfx::LoadImage(dir.Path("g.png"), out, error)) << error;
  EXPECT_EQ(out.width, 4 * 64);
}

}  // namespace
}  // namespace zoltest
