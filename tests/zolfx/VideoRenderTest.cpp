// zolfx render on clips, end to end: a clip with sound in, each video format out, probed with
// FFmpeg's libraries; repeatable renders; host time from the frame rate.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GLTest.h"
#include "Pixels.h"
#include "ScratchFolder.h"
#include "TestClips.h"
#include "ZolfxRun.h"

namespace zoltest {
namespace {

constexpr int kClipFrames = 20;
constexpr int kClipFps = 25;

// The astronaut's upper part, face included, at 320 x 180.
zolfx::Image FacePicture() {
  const zolfx::Image astronaut = LoadSample("astronaut.jpg");
  return zolfx::RenderView(astronaut, 0, 0, 384, 216, 320, 180);
}

std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

double MeanDifference(const zolfx::Image& a, const zolfx::Image& b) {
  double sum = 0;
  for (size_t i = 0; i < a.rgba.size(); ++i) sum += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
  return sum / a.rgba.size();
}

// The sum of the frame durations of an animated WebP (RIFF chunks; ANMF holds a 24-bit duration
// after the frame's position and size).
int WebpMilliseconds(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto u = [&](size_t at, int n) {
    int v = 0;
    for (int k = n - 1; k >= 0; --k) v = v * 256 + static_cast<unsigned char>(bytes[at + k]);
    return v;
  };
  int total = 0;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const size_t size = static_cast<size_t>(u(at + 4, 4));
    if (bytes.compare(at, 4, "ANMF") == 0 && at + 8 + 15 <= bytes.size()) total += u(at + 8 + 12, 3);
    at += 8 + size + (size & 1);
  }
  return total;
}

class VideoRenderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = new ScratchFolder("video_render");
    std::string error;
    ASSERT_TRUE(zolfx::SavePng(dir->Path("face.png"), FacePicture(), error)) << error;
    const std::vector<zolfx::Image> frames(kClipFrames, FacePicture());
    ASSERT_TRUE(MakeClip(Clip(), frames, kClipFps, true, error)) << error;
  }
  static void TearDownTestSuite() {
    delete dir;
    dir = nullptr;
  }
  static std::string Clip() { return dir->Path("clip.mkv"); }
  static ScratchFolder* dir;
};
ScratchFolder* VideoRenderTest::dir = nullptr;

TEST_F(VideoRenderTest, AClipWithSoundKeepsItsFramesRateSizeAndSound) {
  const ToolRun single = RunZolfx("render --in " + dir->Path("face.png") + " --out " + dir->Path("single.png"));
  ASSERT_EQ(single.status, 0) << single.errors;
  zolfx::Image firstAlone;
  std::string error;
  ASSERT_TRUE(zolfx::LoadImage(dir->Path("single.png"), firstAlone, error)) << error;

  struct Case {
    const char* out;
    const char* codec;
    const char* pixelFormat;
    int maxDifference;      // first frame against the single render, any channel
    double meanDifference;  // and on average
  };
  // The clip's first frame through the effect is the picture's single render, exactly.
  const ToolRun exact = RunZolfx("render --in " + Clip() + " --frames 1 --out " + dir->Path("first.png"));
  ASSERT_EQ(exact.status, 0) << exact.errors;
  zolfx::Image first;
  ASSERT_TRUE(zolfx::LoadImage(dir->Path("first.png"), first, error)) << error;
  EXPECT_EQ(MaxChannelDifference(first, firstAlone), 0);

  // FFmpeg's ProRes decoder reports 4444 with alpha as 12 bits; the file holds 10.
  const Case cases[] = {{"out.mov", "prores", "yuva444p12le", 3, 0.2}, {"out.mp4", "h264", "yuv420p", 64, 3.0}};
  for (const Case& c : cases) {
    const ToolRun run =
        RunZolfx("render --in " + Clip() + " --out " + dir->Path(c.out) + " --tracks " + dir->Path("tracks.jsonl"));
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.ErrorLines(), 1) << run.errors;  // the summary
    EXPECT_NE(run.errors.find("render: 20 frames in "), std::string::npos) << run.errors;
    const ClipFacts facts = ProbeClip(dir->Path(c.out));
    EXPECT_EQ(facts.videoCodec, c.codec);
    EXPECT_EQ(facts.pixelFormat, c.pixelFormat);
    EXPECT_EQ(facts.width, 320);
    EXPECT_EQ(facts.height, 180);
    EXPECT_DOUBLE_EQ(facts.fps, kClipFps);
    EXPECT_EQ(facts.frames, kClipFrames);
    EXPECT_EQ(facts.audioCodec, "aac");
    // 20 frames of 25 a second hold 0.8 s of sound: 37.5 AAC packets of 1024 samples at 48 kHz.
    EXPECT_NEAR(facts.audioPackets, 38, 1);

    const std::vector<zolfx::Image> frames = ReadClip(dir->Path(c.out));
    ASSERT_EQ(frames.size(), static_cast<size_t>(kClipFrames));
    // The clip's alpha is opaque, so the comparison is on colour over black, as H.264 stores it.
    EXPECT_LE(MaxChannelDifference(frames[0], firstAlone), c.maxDifference) << c.out;
    EXPECT_LE(MeanDifference(frames[0], firstAlone), c.meanDifference) << c.out;
    // The face fades in over the frames, so the last frame differs from the first.
    EXPECT_GT(MeanDifference(frames[0], frames.back()), 1.0) << c.out;

    const std::vector<std::string> tracks = Lines(dir->Path("tracks.jsonl"));
    ASSERT_EQ(tracks.size(), static_cast<size_t>(kClipFrames));
    for (int f = 0; f < kClipFrames; ++f) {
      char stamp[64];
      std::snprintf(stamp, sizeof stamp, "{\"frame\":%d,\"time\":%.6f,\"faces\":[{\"id\":1,", f + 1,
                    double(f) / kClipFps);
      EXPECT_EQ(tracks[f].rfind(stamp, 0), 0u) << tracks[f];
    }
  }
  EXPECT_EQ(dir->Names(), (std::vector<std::string>{"clip.mkv", "face.png", "first.png", "out.mov", "out.mp4",
                                                    "single.png", "tracks.jsonl"}));
}

TEST_F(VideoRenderTest, EveryCodecWritesWhatItPromises) {
  struct Case {
    const char* out;
    const char* options;
    const char* codec;
    const char* pixelFormat;
    const char* audio;
  };
  // WebP merges equal frames (a still clip becomes one picture): it gets a moving clip.
  const ToolRun moving = RunZolfx("clip --in " + dir->Path("face.png") + " --out " + dir->Path("moving.mkv") +
                                  " --size 160x90 --seconds 0.8 --fps 25 --zoom 2");
  ASSERT_EQ(moving.status, 0) << moving.errors;
  EXPECT_EQ(ProbeClip(dir->Path("moving.mkv")).frames, kClipFrames);
  const Case cases[] = {
      {"hap.mov", "--codec hap_alpha", "hap", "rgba", "aac"},
      {"hapq.mov", "--codec hap_q", "hap", "rgb0", "aac"},
      {"lossless.mkv", "", "ffv1", "bgra", "aac"},
      {"preview.webp", "", "webp", "yuv420p", ""},
  };
  for (const Case& c : cases) {
    const std::string input = std::string(c.codec) == "webp" ? dir->Path("moving.mkv") : Clip();
    // --bypass: the frames go from input to output without the plug-in.
    const ToolRun run = RunZolfx("render --bypass --in " + input + " --out " + dir->Path(c.out) + " " + c.options);
    ASSERT_EQ(run.status, 0) << run.errors;
    const ClipFacts facts = ProbeClip(dir->Path(c.out));
    EXPECT_EQ(facts.videoCodec, c.codec) << c.out;
    EXPECT_EQ(facts.audioCodec, c.audio) << c.out;
    if (std::string(c.codec) == "webp") {
      // FFmpeg 5.1 reads only the first picture of an animated WebP, and the encoder merges equal
      // frames: the frames' durations add up to the clip's length.
      EXPECT_EQ(WebpMilliseconds(dir->Path(c.out)), 1000 * kClipFrames / kClipFps);
      continue;
    }
    EXPECT_EQ(facts.pixelFormat, c.pixelFormat) << c.out;
    EXPECT_EQ(facts.frames, kClipFrames) << c.out;
    EXPECT_EQ(ReadClip(dir->Path(c.out)).size(), static_cast<size_t>(kClipFrames)) << c.out;
  }
  // FFV1 is lossless: the bypassed clip comes back exactly.
  const std::vector<zolfx::Image> lossless = ReadClip(dir->Path("lossless.mkv"));
  EXPECT_EQ(MaxChannelDifference(lossless[7], FacePicture()), 0);
}

TEST_F(VideoRenderTest, TwoRendersOfAClipAreTheSamePixelForPixel) {
  std::vector<std::vector<zolfx::Image>> renders;
  for (const char* out : {"first", "second"}) {
    std::filesystem::create_directory(dir->Path(out));
    // Labels that show positions refresh on the plug-in's clock, which follows the frames too.
    const ToolRun run =
        RunZolfx("render --in " + Clip() + " --frames 10 --set Style=Surveillance --set 'Label_Mode=XY'" + " --out " +
                 dir->Path(out) + "/%02d.png");
    ASSERT_EQ(run.status, 0) << run.errors;
    renders.push_back(ReadClip(dir->Path(out) + "/%02d.png"));
  }
  ASSERT_EQ(renders[0].size(), 10u);
  ASSERT_EQ(renders[1].size(), 10u);
  for (size_t f = 0; f < 10; ++f) EXPECT_EQ(MaxChannelDifference(renders[0][f], renders[1][f]), 0) << "frame " << f;
  EXPECT_GT(MeanDifference(renders[0][0], FacePicture()), 1.0);  // the effect drew something
}

// The probe plug-in with a shader that shows the plug-in's time: red time / 20, green fract(2 time).
class HostTimeRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shader = dir.Path("time.glsl");
    std::ofstream(shader) << "void main() { fragColor = vec4(clamp(time / 20.0, 0.0, 1.0), fract(time * 2.0), "
                             "0.0, 1.0); }\n";
    std::string error;
    ASSERT_TRUE(zolfx::SavePng(dir.Path("grey.png"), SolidImage(32, 32, 128, 128, 128), error)) << error;
  }
  std::vector<zolfx::Image> Render(const std::string& name, const std::string& options) {
    std::filesystem::create_directory(dir.Path(name));
    const ToolRun run = RunZolfx("render --plugin " + std::string(ZOL_PROBE_PATH) + " --in " + dir.Path("grey.png") +
                                     " --set Render_Scale=Full --out " + dir.Path(name) + "/%02d.png " + options,
                                 "ZOL_PROBE_SHADER=" + shader);
    EXPECT_EQ(run.status, 0) << run.errors;
    return ReadClip(dir.Path(name) + "/%02d.png");
  }
  ScratchFolder dir{"host_time_render"};
  std::string shader;
};

TEST_F(HostTimeRenderTest, AFrameDependsOnItsTimeStampNotOnTheRateOrTheClock) {
  const auto at10 = Render("fps10", "--frames 10 --fps 10 --start 10");
  const auto at60 = Render("fps60", "--frames 10 --fps 60 --start 10");
  ASSERT_EQ(at10.size(), 10u);
  ASSERT_EQ(at60.size(), 10u);
  // Both rates reach 10.1 s: the second frame at 10 fps, the seventh at 60.
  EXPECT_EQ(MaxChannelDifference(at10[1], at60[6]), 0);
  EXPECT_EQ(MaxChannelDifference(at10[0], at60[0]), 0);
  const uint8_t* p = at10[1].Pixel(5, 5);
  EXPECT_NEAR(p[0], 10.1 / 20 * 255, 1.5);
  EXPECT_NEAR(p[1], 0.2 * 255, 1.5);
  EXPECT_NEAR(at10[9].Pixel(5, 5)[0], 10.9 / 20 * 255, 1.5);
  // --async renders as a live host: the clock, seconds since the instance began, far below 10 s.
  const auto live = Render("live", "--frames 3 --fps 60 --start 10 --async");
  ASSERT_EQ(live.size(), 3u);
  EXPECT_LT(live[2].Pixel(5, 5)[0], 64);
}

}  // namespace
}  // namespace zoltest
