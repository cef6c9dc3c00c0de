// zolfx render: a picture, a picture sequence or a video through the plug-in, into a picture, a
// sequence or a video. Every option and every file is checked before the first frame.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "CommandLine.h"
#include "Commands.h"
#include "EglContext.h"
#include "FrameSink.h"
#include "FrameSource.h"
#include "Interrupt.h"
#include "OutputFile.h"
#include "Progress.h"
#include "RenderSession.h"
#include "TrackExport.h"

namespace zolfx {
namespace {

// Exit status of a render cut short by Ctrl-C or SIGTERM (the shell's 128 + SIGINT).
constexpr int kInterruptedStatus = 130;

const std::vector<std::string> kValued = {"in",    "in2", "out",   "set",    "size",  "frames",
                                          "start", "fps", "codec", "plugin", "tracks"};
const std::vector<std::string> kFlags = {"async", "bypass"};

struct RenderOptions {
  std::string in, in2, out, tracks, codec, plugin;
  OutputFormat format;
  std::vector<std::string> sets;
  bool async = false, bypass = false, sized = false;
  int width = 0, height = 0;
  long long frames = -1;
  double start = 0, fps = 0;
};

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool ReadOptions(const CommandLine& cl, RenderOptions& o, std::string& error) {
  if (!cl.Ok(error)) return false;
  if (!cl.Positional().empty()) return error = "unexpected argument '" + cl.Positional()[0] + "'", false;
  o.in = cl.Get("in");
  o.in2 = cl.Get("in2");
  o.out = cl.Get("out");
  o.tracks = cl.Get("tracks");
  o.codec = cl.Get("codec");
  o.plugin = cl.Get("plugin", DefaultPluginPath());
  o.sets = cl.All("set");
  o.async = cl.Has("async");
  o.bypass = cl.Has("bypass");
  if (o.in.empty()) return error = "--in is required", false;
  if (o.out.empty() && o.tracks.empty()) return error = "--out is required (or --tracks alone)", false;
  if (o.bypass && (o.out.empty() || !o.tracks.empty() || !o.in2.empty() || !o.sets.empty()))
    return error = "--bypass copies --in to --out without the plug-in; --tracks, --in2 and --set need it", false;
  if (!o.out.empty() && o.out == o.tracks) return error = "--out and --tracks name the same file", false;
  if (SameFile(o.in, o.out) || SameFile(o.in2, o.out)) return error = "--out would replace an input", false;
  o.sized = cl.Has("size");
  if (o.sized && !ParseSize(cl.Get("size"), o.width, o.height))
    return error = "--size takes WxH, each 1 to 16384, such as 1280x720", false;
  for (const std::string& s : o.sets)
    if (s.find('=') == std::string::npos) return error = "--set takes NAME=VALUE, not '" + s + "'", false;
  if (o.out.empty() && !o.codec.empty()) return error = "--codec needs --out", false;
  if (!o.out.empty() && !ChooseOutputFormat(o.out, o.codec, o.format, error)) return false;
  const int step = o.format.sizeStep;
  if (o.sized && (o.width % step || o.height % step))
    return error = o.format.codec + " needs a width and height in multiples of " + std::to_string(step) + "; --size " +
                   cl.Get("size") + " is not",
           false;
  return cl.GetWholeNumber("frames", -1, 1, 100000000, o.frames, error) &&
         cl.GetDecimal("start", 0, 0, 1e7, o.start, error) && cl.GetDecimal("fps", 0, 0.01, 1000, o.fps, error);
}

// The output size: --size, or the input's own rounded down to what the codec needs.
void ChooseSize(const RenderOptions& o, const StreamInfo& input, int& width, int& height) {
  if (o.sized) {
    width = o.width;
    height = o.height;
    return;
  }
  const int step = o.format.sizeStep;
  width = std::max(step, input.width / step * step);
  height = std::max(step, input.height / step * step);
  if (width != input.width || height != input.height)
    std::fprintf(stderr, "zolfx render: the output is %dx%d (%s needs multiples of %d)\n", width, height,
                 o.format.codec.c_str(), step);
}

class RenderJob {
 public:
  explicit RenderJob(const RenderOptions& options) : o(options) {}
  // The exit status; `error` holds the one line to print when it is not 0 or 130.
  int Run(std::string& error);

 private:
  bool OpenInputs(std::string& error);
  bool OpenOutputs(std::string& error);
  bool StartPlugin(std::string& error);
  bool RenderFrames(Progress& progress, std::string& error);
  bool AdvanceSecond(double time, std::string& error);
  bool Complete(std::string& error);

  const RenderOptions& o;
  std::unique_ptr<FrameSource> source, second;
  SourceFrame nextSecond;
  bool haveNextSecond = true;
  double firstTime = 0, secondTime = 0;
  std::unique_ptr<FrameSink> sink;
  TrackExport tracks;
  int width = 0, height = 0;
  EglContext context;
  PluginClient plugin;
  std::unique_ptr<RenderSession> session;
  long long rendered = 0;
};

bool RenderJob::OpenInputs(std::string& error) {
  source = OpenSource({o.in, o.start, o.frames, o.fps}, error);
  if (!source) return false;
  if (o.in2.empty()) return true;
  // The second input runs alongside the first, frame by frame in time; when it ends, its last
  // frame stays.
  second = OpenSource({o.in2, o.start, -1, o.fps}, error);
  return second != nullptr;
}

bool RenderJob::OpenOutputs(std::string& error) {
  ChooseSize(o, source->Info(), width, height);
  source->SetOutputSize(width, height);
  if (second) second->SetOutputSize(width, height);
  if (!o.tracks.empty() && !tracks.Prepare(o.tracks, error)) return false;
  if (o.out.empty()) return true;
  const StreamInfo& info = source->Info();
  sink = OpenSink({o.out, o.format, width, height, info.frameRate, info.timeBase, source->AudioStream()}, error);
  if (!sink) return false;
  source->SetAudioHandler(
      [this](AVPacket* packet, Rational timeBase, std::string& e) { return sink->WriteAudio(packet, timeBase, e); });
  return true;
}

bool RenderJob::StartPlugin(std::string& error) {
  // Offline, each frame uses the faces found in it and the plug-in's clock is the time of the
  // frame, so a render can be repeated pixel for pixel; --async renders as a live host does.
  if (!o.async) {
    setenv("FX_FACE_SYNC", "1", 0);
    setenv("FX_HOST_TIME", "1", 1);
  } else {
    unsetenv("FX_FACE_SYNC");  // an explicit --async wins over an inherited FX_FACE_SYNC
    unsetenv("FX_HOST_TIME");
  }
  if (tracks.Prepared()) setenv("FX_FACE_TRACKS", tracks.TempPath().c_str(), 1);
  if (!context.Create(error)) return error = "no OpenGL context: " + error, false;
  if (!plugin.Load(o.plugin, error)) return false;
  if (!plugin.Initialise()) return error = "the plug-in failed to initialise", false;
  const FFUInt32 minInputs = plugin.MinInputs(), maxInputs = plugin.MaxInputs();
  if (minInputs >= 2 && !second) return error = "the plug-in mixes two inputs: name the second with --in2", false;
  if (second && maxInputs < 2) return error = "the plug-in takes one input; --in2 is for plug-ins that mix two", false;
  session = std::make_unique<RenderSession>(plugin, width, height);
  if (!session->Start(error)) return false;
  for (const std::string& assignment : o.sets) {
    const auto eq = assignment.find('=');
    if (!session->SetParameter(assignment.substr(0, eq), assignment.substr(eq + 1), error)) return false;
  }
  return true;
}

// Puts the second input's last frame at or before `time` into its texture, both inputs timed
// from their first frames.
bool RenderJob::AdvanceSecond(double time, std::string& error) {
  if (rendered == 0) {
    firstTime = time;
    secondTime = nextSecond.time;
  }
  while (haveNextSecond && nextSecond.time - secondTime <= time - firstTime + 1e-6) {
    session->SetSecondInput(nextSecond.image);
    haveNextSecond = second->Next(nextSecond, error);
    if (!error.empty()) return false;
  }
  return true;
}

bool RenderJob::RenderFrames(Progress& progress, std::string& error) {
  SourceFrame frame;
  std::vector<uint8_t> pixels;
  while (!Interrupted()) {
    if (!source->Next(frame, error)) return error.empty();
    if (second && !AdvanceSecond(frame.time, error)) return false;
    if (o.bypass) {
      pixels = ToHostPixels(frame.image);
    } else {
      session->SetInput(frame.image);
      // The host's bar runs at 120 beats a minute: one bar of four beats every two seconds.
      if (!session->RenderFrame(frame.time, 120.0f, static_cast<float>(std::fmod(frame.time * 0.5, 1.0))))
        return error = "the plug-in failed frame " + std::to_string(rendered + 1), false;
      pixels = session->ReadHostPixels();
    }
    ++rendered;
    if (sink && !sink->Write(pixels, frame.pts, error)) return false;
    progress.Step();
  }
  return true;
}

bool RenderJob::Complete(std::string& error) {
  if (rendered == 0) return error = "the input gave no frame (is --start past its end?)", false;
  if (!source->Drain(error)) return false;
  if (tracks.Prepared() && !tracks.Check(rendered, error)) return false;
  if (sink && !sink->Finish(error)) return false;
  return !tracks.Prepared() || tracks.Commit(error);
}

int RenderJob::Run(std::string& error) {
  // From here on an interruption lets the temporary files be removed, or the output completed.
  CatchInterrupts();
  if (!OpenInputs(error) || !OpenOutputs(error)) return 1;
  if (!o.bypass && !StartPlugin(error)) return 1;
  if (second && !second->Next(nextSecond, error)) return error = error.empty() ? o.in2 + " has no frame" : error, 1;
  if (Interrupted()) {
    std::fprintf(stderr, "zolfx render: stopped before the first frame; nothing was written\n");
    return kInterruptedStatus;
  }
  Progress progress("render", source->Info().frameCount);
  if (!RenderFrames(progress, error) || !Complete(error)) return 1;
  const bool stopped = Interrupted();
  progress.Finish(stopped ? ", stopped early" : "");
  if (stopped) {
    std::fprintf(stderr, "zolfx render: stopped after %lld frames; %s holds them\n", rendered,
                 o.out.empty() ? o.tracks.c_str() : o.out.c_str());
    return kInterruptedStatus;
  }
  return 0;
}

}  // namespace

int RunRender(int argc, char** argv) {
  CommandLine cl(argc, argv, 2, kValued, kFlags);
  RenderOptions options;
  std::string error;
  if (!ReadOptions(cl, options, error)) {
    std::fprintf(stderr, "zolfx render: %s\n", error.c_str());
    return 2;
  }
  RenderJob job(options);
  const int status = job.Run(error);
  if (status != 0 && status != kInterruptedStatus) std::fprintf(stderr, "zolfx render: %s\n", error.c_str());
  return status;
}

}  // namespace zolfx
